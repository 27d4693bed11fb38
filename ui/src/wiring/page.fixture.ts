// A page inside the application window for tests that drive the application's own wiring (the `wiring/*` modules,
// the open store, the director's pass table, the clip runner): the bridge object the window injects, and a `fetch`
// that answers each command as the native side would, through the test's handlers. A command without a handler is
// refused as the native side refuses an unknown one; log lines are collected.

import { vi } from "vitest";

export type Args = Record<string, unknown>;
/** Answers one command; a thrown error becomes the native side's refusal with its message. */
export type Handler = (args: Args, raw?: { headers: Record<string, string>; bytes: ArrayBuffer }) => unknown;

export interface FakePage {
    /** Every command called, in order, with its arguments (raw-body calls with their headers). */
    calls: { name: string; args: Args }[];
    /** The arguments of each call of a command. */
    args(name: string): Args[];
    /** The `req` of each call of a command. */
    reqs(name: string): Args[];
    /** Lines the interface wrote to the native log. */
    logs: string[];
    handle(name: string, fn: Handler): void;
}

/** Log commands and the ones every run asks, answered the plain way unless a test says otherwise. */
const QUIET: Record<string, Handler> = {
    project_save: () => null,
    project_list: () => [],
    render_missing_files: () => [],
    visuals_cancel: () => null,
    graphic_discard: () => null,
};

const BRIDGE = { key: "k", automation: false, media: "" };

/**
 * Puts the test on a page inside the window (in Node a stand-in window, in a browser the real one with the bridge
 * object set); `closePage` undoes it.
 */
export function fakePage(handlers: Record<string, Handler> = {}): FakePage {
    const table: Record<string, Handler> = { ...QUIET, ...handlers };
    const page: FakePage = {
        calls: [],
        args: (name) => page.calls.filter((c) => c.name === name).map((c) => c.args),
        reqs: (name) => page.args(name).map((a) => a.req as Args),
        logs: [],
        handle: (name, fn) => void (table[name] = fn),
    };
    if (typeof window !== "undefined" && typeof document !== "undefined") window.__LUMARRO_IPC__ = BRIDGE;
    else vi.stubGlobal("window", Object.assign(new EventTarget(), { __LUMARRO_IPC__: BRIDGE }));
    vi.stubGlobal("fetch", async (url: string, init: RequestInit = {}) => {
        const path = String(url);
        const asset = /^\/__asset\/(.*)$/.exec(path);
        if (asset) {
            const fn = table["__asset"];
            if (!fn) return new Response("not found", { status: 404 });
            return new Response((await fn({ path: decodeURIComponent(asset[1]!) })) as BodyInit);
        }
        const name = decodeURIComponent(/^\/__ipc\/(.*)$/.exec(path)?.[1] ?? path);
        const headers = (init.headers ?? {}) as Record<string, string>;
        const json = headers["content-type"] === "application/json";
        const args: Args = json ? (JSON.parse(String(init.body ?? "{}")) as Args) : { headers };
        if (name === "log_frontend" || name === "log_frontend_error") {
            page.logs.push(String(args.message));
            return new Response("null");
        }
        page.calls.push({ name, args });
        const fn = table[name];
        if (!fn) return new Response(`Command ${name} not found`, { status: 400 });
        try {
            const raw = json ? undefined : { headers, bytes: init.body as ArrayBuffer };
            const answer = await fn(args, raw);
            return new Response(answer === undefined ? "null" : JSON.stringify(answer));
        } catch (e) {
            return new Response(e instanceof Error ? e.message : String(e), { status: 400 });
        }
    });
    return page;
}

/** Leaves the page: the window and fetch are the test runner's again. */
export function closePage(): void {
    vi.unstubAllGlobals();
    if (typeof window !== "undefined") delete window.__LUMARRO_IPC__;
}
