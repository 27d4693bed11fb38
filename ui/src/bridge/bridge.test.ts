import { afterEach, describe, expect, it } from "vitest";
import { redact } from "./redact";
import { startStallCheck } from "./stall";
import { audio, floatsOf, stockSearchRequest } from "./api";
import { closePage, fakePage } from "../wiring/page.fixture";
import { confirmRequest, encodeButtons, messageRequest } from "./dialogs";

describe("redaction", () => {
    it.each([
        ["https://x/?api_key=SECRET&q=1", "https://x/?api_key=[redacted]&q=1"],
        ["token=abc.def-ghi done", "token=[redacted] done"],
        ['{"Authorization":"Bearer abc"}', '{"Authorization":"[redacted]"}'],
        ["authorization: Basic dXNlcjpwYXNz", "authorization: [redacted]"],
        ["monkey=banana", "monkey=banana"],
        ["401 from https://api.x/v1 with Bearer sk-proj-abc123", "401 from https://api.x/v1 with Bearer [redacted]"],
        ['headers {"xi-api-key":"a1b2c3d4e5"}', 'headers {"xi-api-key":"[redacted]"}'],
        ["x-api-key: a1b2c3d4e5 refused", "x-api-key: [redacted] refused"],
        [
            "login?user=me&password=hunter2&client_secret=s3cr3t",
            "login?user=me&password=[redacted]&client_secret=[redacted]",
        ],
        ["Groq said: Invalid API Key gsk_0123456789abcdefghijABCD", "Groq said: Invalid API Key [redacted]"],
        ["key AIzaSyA-0123456789abcdefghij was refused", "key [redacted] was refused"],
        ["token r8_0123456789abcdefghijklmn expired", "token [redacted] expired"],
        ["paths /tmp/lumarro/proj_ab12cd34/skyline.png", "paths /tmp/lumarro/proj_ab12cd34/skyline.png"],
        ["nothing secret here", "nothing secret here"],
    ])("%s", (input, expected) => {
        expect(redact(input)).toBe(expected);
    });
});

describe("stall check", () => {
    function setup(visibleAt: (t: number) => boolean) {
        let now = 0;
        let tick: () => void = () => {};
        let visibilityListener: () => void = () => {};
        const reports: string[] = [];
        const stop = startStallCheck({
            now: () => now,
            visible: () => visibleAt(now),
            onVisibilityChange: (fn) => {
                visibilityListener = fn;
                return () => {};
            },
            every: (fn) => {
                tick = fn;
                return 1;
            },
            stop: () => {},
            report: (m) => reports.push(m),
            view: () => "dashboard",
        });
        return {
            reports,
            stop,
            tickAt: (t: number) => {
                now = t;
                tick();
            },
            visibilityChangedAt: (t: number) => {
                now = t;
                visibilityListener();
            },
        };
    }

    it("reports a tick that came more than 2 s late", () => {
        const s = setup(() => true);
        s.tickAt(1_000);
        s.tickAt(2_000);
        s.tickAt(5_500);
        expect(s.reports).toEqual(["ui stalled for 2.5s (on dashboard)"]);
    });

    it("does not report a page that was hidden for a minute", () => {
        const s = setup((t) => t < 1_500 || t >= 61_000);
        s.tickAt(1_000);
        s.visibilityChangedAt(1_500);
        s.visibilityChangedAt(61_000);
        s.tickAt(61_200);
        s.tickAt(62_200);
        expect(s.reports).toEqual([]);
    });
});

describe("entry points", () => {
    it.each([
        [
            { provider: "auto", query: "cats", kind: "photo" },
            { query: "cats", kind: "photo", sources: [] },
        ],
        [
            { provider: "pexels", query: "cats" },
            { query: "cats", sources: ["pexels"] },
        ],
    ])("stock search %j is sent as %j", (search, sent) => {
        const req = stockSearchRequest(search);
        expect(req).toEqual(sent);
        expect("provider" in req).toBe(false);
    });

    it.each([
        ["OkCancel", "OkCancel"],
        [{ ok: "Save", cancel: "Discard" }, { OkCancelCustom: ["Save", "Discard"] }],
        [{ yes: "Y", no: "N", cancel: "C" }, { YesNoCancelCustom: ["Y", "N", "C"] }],
        [{ ok: "Got it" }, { OkCustom: "Got it" }],
    ] as const)("buttons %j are sent as %j", (buttons, sent) => {
        expect(encodeButtons(buttons)).toEqual(sent);
    });

    it.each([
        ["three numbers", "AACAPwAAAMAAACA+", [1, -2, 0.15625]],
        ["none", "", []],
    ])("an envelope's list of %s is read from its little-endian bytes in Base64", (_, base64, numbers) => {
        expect(Array.from(floatsOf(base64))).toEqual(numbers);
    });

    it("gives a message with only an okLabel a single custom button", () => {
        expect(messageRequest("Done", { okLabel: "Great" }).buttons).toEqual({ OkCustom: "Great" });
        expect(messageRequest("Done", "Title")).toMatchObject({ message: "Done", title: "Title", buttons: undefined });
    });

    it.each([
        [undefined, "OkCancel", "Ok"],
        [{ okLabel: "Delete" }, { OkCancelCustom: ["Delete", "Cancel"] }, "Delete"],
        [{ cancelLabel: "Keep" }, { OkCancelCustom: ["Ok", "Keep"] }, "Ok"],
    ] as const)("confirm with %j sends %j and accepts %s", (options, buttons, ok) => {
        const { request, okLabel } = confirmRequest("Sure?", options);
        expect(request.buttons).toEqual(buttons);
        expect(okLabel).toBe(ok);
    });
});

describe("the sound's envelope (fault: without its limit, the native side read up to six hours of sound)", () => {
    afterEach(closePage);

    it.each([
        ["a length", { maxMs: 70_000.4 }, { path: "/m.wav", maxMs: 70_000 }],
        ["a length and a job", { maxMs: 0, jobTag: "beat-1" }, { path: "/m.wav", maxMs: 0, jobTag: "beat-1" }],
        ["no length", {}, { path: "/m.wav" }],
    ])("asks for the envelope with %s", async (_, options, sent) => {
        const page = fakePage({
            audio_envelope: () => ({ rate: 22050, hop: 256, samples: 0, low: "", diff: "", rms: "" }),
        });
        await audio.envelope("/m.wav", options);
        expect(page.args("audio_envelope")).toEqual([sent]);
    });
});
