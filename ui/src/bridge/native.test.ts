import { afterEach, describe, expect, it, vi } from "vitest";
import { graphics } from "./api";
import { assetUrl, callNative, callNativeBytes, inWindow, listen, mediaUrl, NATIVE_EVENT } from "./native";

// A page inside the window: the bridge object the window injects, and fetch.
function inPage(media = "http://127.0.0.1:4000/tok") {
    const target = new EventTarget();
    const fakeWindow = Object.assign(target, { __LUMARRO_IPC__: { key: "k1", automation: false, media } });
    vi.stubGlobal("window", fakeWindow);
    const calls: Array<{ url: string; init: RequestInit }> = [];
    const respond = { status: 200, text: "" };
    vi.stubGlobal("fetch", async (url: string, init: RequestInit) => {
        calls.push({ url, init });
        return new Response(respond.text, { status: respond.status });
    });
    return { calls, respond, fakeWindow };
}

afterEach(() => vi.unstubAllGlobals());

describe("transport", () => {
    it("posts JSON arguments with the invoke key and reads the JSON answer", async () => {
        const page = inPage();
        page.respond.text = '{"name":"Lumarro"}';
        await expect(callNative("app_info", { a: 1 })).resolves.toEqual({ name: "Lumarro" });
        expect(page.calls[0]!.url).toBe("/__ipc/app_info");
        expect(page.calls[0]!.init.method).toBe("POST");
        expect(page.calls[0]!.init.body).toBe('{"a":1}');
        expect((page.calls[0]!.init.headers as Record<string, string>)["x-lumarro-key"]).toBe("k1");
    });

    it.each([
        [400, "Command nope not found"],
        [403, "the call does not carry this window's invoke key"],
    ])("rejects a %i answer with its text unchanged", async (status, text) => {
        const page = inPage();
        page.respond.status = status;
        page.respond.text = text;
        await expect(callNative("nope")).rejects.toBe(text);
    });

    it("sends raw bodies with their headers", async () => {
        const page = inPage();
        page.respond.text = "null";
        const bytes = new Uint8Array([1, 2, 3]);
        await expect(callNativeBytes("graphic_frame", bytes, { "x-job": "j", "x-index": "4" })).resolves.toBeNull();
        const headers = page.calls[0]!.init.headers as Record<string, string>;
        expect(page.calls[0]!.init.body).toBe(bytes);
        expect(headers["x-job"]).toBe("j");
        expect(headers["x-index"]).toBe("4");
        expect(headers["x-lumarro-key"]).toBe("k1");
    });

    // Which road a frame takes on the native side is read from these headers: stored for the end, encoded into the
    // clip as it arrives, or raw pixels of the given size.
    it.each([
        ["a picture stored for the end", undefined, {}],
        ["a picture encoded as it arrives", { fps: 30, alpha: true }, { "x-fps": "30", "x-alpha": "1" }],
        [
            "raw pixels",
            { fps: 25, alpha: false, width: 6, height: 4 },
            { "x-fps": "25", "x-alpha": "0", "x-size": "6x4" },
        ],
    ] as const)("a frame upload: %s", async (_, stream, want) => {
        const page = inPage();
        page.respond.text = "null";
        await graphics.frame("j", 3, new Uint8Array([1]), stream);
        const headers = { ...(page.calls[0]!.init.headers as Record<string, string>) };
        delete headers["x-lumarro-key"];
        delete headers["content-type"];
        expect(headers).toEqual({ "x-job": "j", "x-index": "3", ...want });
    });

    it("sends a Blob body as its bytes, never as a Blob", async () => {
        const page = inPage();
        await callNativeBytes("graphic_frame", new Blob([new Uint8Array([7, 8])]), { "x-job": "j", "x-index": "0" });
        const sent = page.calls[0]!.init.body;
        expect(sent).toBeInstanceOf(ArrayBuffer);
        expect([...new Uint8Array(sent as ArrayBuffer)]).toEqual([7, 8]);
    });

    it("refuses to call outside the window", async () => {
        expect(inWindow()).toBe(false);
        await expect(callNative("app_info")).rejects.toMatch(/outside the application window/);
    });

    it("delivers only the named event until the subscription ends", () => {
        const page = inPage();
        const got: unknown[] = [];
        const stop = listen("render://progress", (p) => got.push(p));
        const send = (event: string, payload: unknown) =>
            page.fakeWindow.dispatchEvent(new CustomEvent(NATIVE_EVENT, { detail: { event, payload } }));
        send("render://progress", { value: 0.5 });
        send("update://progress", { downloaded: 1 });
        stop();
        send("render://progress", { value: 1 });
        expect(got).toEqual([{ value: 0.5 }]);
    });

    it("builds asset and media addresses from absolute paths", () => {
        expect(assetUrl("/home/a b/c#1.png")).toBe("/__asset/%2Fhome%2Fa%20b%2Fc%231.png");
        inPage();
        expect(mediaUrl("/v/clip.mp4")).toBe("http://127.0.0.1:4000/tok/%2Fv%2Fclip.mp4");
        inPage("");
        expect(mediaUrl("/v/clip.mp4")).toBe("/__asset/%2Fv%2Fclip.mp4");
    });
});
