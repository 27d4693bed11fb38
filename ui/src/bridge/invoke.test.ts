import { describe, expect, it } from "vitest";
import { commandLimitMs, createInvoke, LONG_LIMIT_MS, ORDINARY_LIMIT_MS } from "./invoke";

// A fake clock with timers, and a native side whose calls settle when told.
function harness() {
    let now = 0;
    const timers = new Map<number, { at: number; fn: () => void }>();
    let nextTimer = 1;
    const pending = new Map<string, { resolve: (v: unknown) => void; reject: (e: unknown) => void }>();
    const lines: Array<[string, string]> = [];
    const invoke = createInvoke({
        call: (name) => new Promise((resolve, reject) => pending.set(name, { resolve, reject })),
        logLine: (level, message) => lines.push([level, message]),
        logError: (message) => lines.push(["error", message]),
        view: () => "project/timeline",
        now: () => now,
        setTimer: (fn, ms) => {
            const id = nextTimer++;
            timers.set(id, { at: now + ms, fn });
            return id;
        },
        clearTimer: (h) => timers.delete(h as number),
    });
    const advance = (ms: number) => {
        now += ms;
        for (const [id, t] of [...timers]) {
            if (t.at <= now) {
                timers.delete(id);
                t.fn();
            }
        }
    };
    return { invoke, advance, pending, lines, timers };
}

const flush = () => new Promise((r) => setTimeout(r, 0));

describe("command time classes", () => {
    it.each([
        ["stock_search", LONG_LIMIT_MS],
        ["update_check", LONG_LIMIT_MS],
        ["llm_story_bible", LONG_LIMIT_MS],
        ["render_video", LONG_LIMIT_MS],
        ["visual_thumb", LONG_LIMIT_MS],
        ["project_save", ORDINARY_LIMIT_MS],
        ["keychain_get", ORDINARY_LIMIT_MS],
        ["render_check", ORDINARY_LIMIT_MS],
        ["app_info", ORDINARY_LIMIT_MS],
    ])("%s waits %i ms before it is reported", (name, ms) => {
        expect(commandLimitMs(name)).toBe(ms);
    });
});

describe("slow-command watch", () => {
    it("reports a 12 s ordinary command once when pending and once when done", async () => {
        const h = harness();
        const p = h.invoke("project_save", { id: "a" });
        h.advance(10_000);
        expect(h.lines).toEqual([
            ["error", "slow command: project_save still pending after 10s (on project/timeline)"],
        ]);
        h.advance(2_000);
        h.pending.get("project_save")!.resolve({ ok: true });
        await expect(p).resolves.toEqual({ ok: true });
        expect(h.lines[1]).toEqual(["error", "slow command: project_save finished after 12.0s"]);
        expect(h.lines).toHaveLength(2);
    });

    it("logs nothing for a command that ends within its limit", async () => {
        const h = harness();
        const p = h.invoke("keychain_get", { key: "secret-name" });
        h.advance(9_000);
        h.pending.get("keychain_get")!.resolve("value");
        await p;
        h.advance(5_000);
        expect(h.lines).toEqual([]);
        expect(h.timers.size).toBe(0);
    });

    it("names the long limit for a long command", async () => {
        const h = harness();
        const p = h.invoke("stock_search", { req: {} });
        h.advance(599_000);
        expect(h.lines).toEqual([]);
        h.advance(1_000);
        expect(h.lines[0]![1]).toBe("slow command: stock_search still pending after 600s (on project/timeline)");
        h.pending.get("stock_search")!.reject("stock failed");
        await expect(p).rejects.toBe("stock failed");
    });
});

describe("failure logging", () => {
    async function fail(h: ReturnType<typeof harness>, name: string, error: unknown) {
        const p = h.invoke(name);
        await flush();
        h.pending.get(name)!.reject(error);
        await expect(p).rejects.toBe(error);
    }

    it("passes the failure on unchanged and logs it as a warning", async () => {
        const h = harness();
        await fail(h, "project_load", "The project could not be read.");
        expect(h.lines).toEqual([["warn", "command failed: project_load: The project could not be read."]]);
    });

    it("uses an error object's message", async () => {
        const h = harness();
        await fail(h, "project_load", new Error("Load failed"));
        expect(h.lines[0]![1]).toBe("command failed: project_load: Load failed");
    });

    it("writes a failure repeated within 10 s once, and again after 10 s", async () => {
        const h = harness();
        await fail(h, "project_list", "boom");
        h.advance(5_000);
        await fail(h, "project_list", "boom");
        expect(h.lines).toHaveLength(1);
        h.advance(6_000);
        await fail(h, "project_list", "boom");
        expect(h.lines).toHaveLength(2);
    });

    it("starts the comparison afresh after a different failure", async () => {
        const h = harness();
        await fail(h, "project_list", "boom");
        h.advance(1_000);
        await fail(h, "project_list", "other");
        h.advance(1_000);
        await fail(h, "project_list", "boom");
        expect(h.lines.map((l) => l[1])).toEqual([
            "command failed: project_list: boom",
            "command failed: project_list: other",
            "command failed: project_list: boom",
        ]);
    });

    it("cuts a long failure to 2000 characters in the log but not for the caller", async () => {
        const h = harness();
        const long = "x".repeat(5_000);
        await fail(h, "script_read", long);
        expect(h.lines[0]![1]).toHaveLength(2_000);
        expect(h.lines[0]![1].startsWith("command failed: script_read: xxx")).toBe(true);
    });

    it("shows a missing key as the service and where its key goes; the log keeps the native sentence", async () => {
        const h = harness();
        const p = h.invoke("llm_write_hook", {});
        h.pending.get("llm_write_hook")!.reject("GROQ_API_KEY is not set — add it in Settings");
        await expect(p).rejects.toBe(
            "Groq has no key yet — add it in Settings → API keys, under Language & Transcription",
        );
        expect(h.lines).toEqual([
            ["warn", "command failed: llm_write_hook: GROQ_API_KEY is not set — add it in Settings"],
        ]);
        const q = h.invoke("image_generate", {});
        h.pending.get("image_generate")!.reject(new Error("RUNWARE_API_KEY is not set — add it in Settings"));
        await expect(q).rejects.toThrow("Runware has no key yet — add it in Settings → API keys, under AI Images");
    });

    it("redacts keys and tokens from logged failures", async () => {
        const h = harness();
        await fail(
            h,
            "stock_search",
            "GET https://api.example/?q=cat&key=abc123&page=2 failed: Authorization: Bearer sk-999",
        );
        expect(h.lines[0]![1]).toBe(
            "command failed: stock_search: GET https://api.example/?q=cat&key=[redacted]&page=2 failed: Authorization: [redacted]",
        );
    });
});
