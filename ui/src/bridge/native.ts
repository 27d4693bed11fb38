// The one module that talks to the native side: command calls, raw-body
// calls, the allow-listed native operations, events and asset addresses.
// Everything else in the interface goes through it.

interface WindowBridge {
    readonly key: string;
    readonly automation: boolean;
    /** The loopback address prefix for media files; empty when there is none. */
    readonly media: string;
}

declare global {
    interface Window {
        __LUMARRO_IPC__?: WindowBridge;
    }
}

/** The DOM event on which the window delivers native events to the page. */
export const NATIVE_EVENT = "lumarro:native-event";

function bridge(): WindowBridge | undefined {
    return typeof window === "undefined" ? undefined : window.__LUMARRO_IPC__;
}

/** True when the page runs inside the application window. */
export function inWindow(): boolean {
    return bridge() !== undefined;
}

/** True when the window was started for automated control (--automation). */
export function underAutomation(): boolean {
    return bridge()?.automation === true;
}

async function send(path: string, body: BodyInit, headers: Record<string, string>): Promise<Response> {
    const b = bridge();
    if (!b) throw "the native side is not available outside the application window";
    const res = await fetch(path, { method: "POST", body, headers: { ...headers, "x-lumarro-key": b.key } });
    // A refusal carries the native side's sentence as its text, passed on unchanged.
    if (!res.ok) throw await res.text();
    return res;
}

async function post(path: string, body: BodyInit, headers: Record<string, string>): Promise<unknown> {
    const text = await (await send(path, body, headers)).text();
    return text === "" ? null : JSON.parse(text);
}

/**
 * Calls a native command with named arguments and answers its JSON text as bytes, unread: for an answer that is
 * read away from the page (a stored project, opened in a worker). Rejects with the native sentence.
 */
export async function callNativeRaw(name: string, args?: Record<string, unknown>): Promise<ArrayBuffer> {
    const res = await send(`/__ipc/${encodeURIComponent(name)}`, JSON.stringify(args ?? {}), {
        "content-type": "application/json",
    });
    return res.arrayBuffer();
}

/** Calls a native command with named arguments; rejects with the native sentence. */
export function callNative<T = unknown>(name: string, args?: Record<string, unknown>): Promise<T> {
    return post(`/__ipc/${encodeURIComponent(name)}`, JSON.stringify(args ?? {}), {
        "content-type": "application/json",
    }) as Promise<T>;
}

/**
 * Calls a native command with a raw byte body and its request headers. A Blob is sent as its bytes:
 * a Blob request body crashes WebKitGTK's web process.
 */
export async function callNativeBytes<T = unknown>(
    name: string,
    body: ArrayBuffer | Uint8Array | Blob,
    headers: Record<string, string>,
): Promise<T> {
    const bytes = body instanceof Blob ? await body.arrayBuffer() : body;
    return (await post(`/__ipc/${encodeURIComponent(name)}`, bytes as BodyInit, {
        ...headers,
        "content-type": "application/octet-stream",
    })) as T;
}

/** Runs one of the window's allow-listed operations (dialogs, opener, window). */
export function nativeOperation<T = unknown>(op: string, args: Record<string, unknown>): Promise<T> {
    return post(`/__native/${encodeURIComponent(op)}`, JSON.stringify(args), {
        "content-type": "application/json",
    }) as Promise<T>;
}

/** Subscribes to a native event; answers the function that ends the subscription. */
export function listen<T>(event: string, handler: (payload: T) => void): () => void {
    if (typeof window === "undefined") return () => {};
    const onEvent = (e: Event) => {
        const detail = (e as CustomEvent<{ event: string; payload: T }>).detail;
        if (detail && detail.event === event) handler(detail.payload);
    };
    window.addEventListener(NATIVE_EVENT, onEvent);
    return () => window.removeEventListener(NATIVE_EVENT, onEvent);
}

/** The address under which the page reads a granted local file. */
export function assetUrl(path: string): string {
    return `/__asset/${encodeURIComponent(path)}`;
}

/**
 * The address under which <video> and <audio> elements play a granted local
 * file. The web view's media engine cannot read the page's own scheme, so
 * media comes from the window's loopback media origin (set crossOrigin to
 * "anonymous" to draw its frames on a canvas).
 */
export function mediaUrl(path: string): string {
    const media = bridge()?.media;
    return media ? `${media}/${encodeURIComponent(path)}` : assetUrl(path);
}
