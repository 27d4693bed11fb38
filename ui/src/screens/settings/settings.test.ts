import { describe, expect, it, vi } from "vitest";
import { ALL_KEYS, filteredGroups, formatTpm, keyStatusMap, KEY_GROUPS, KEY_TABLE, planBadge } from "./keyTable";
import { canChoose, finishSummary, GUIDE_STEPS, llmVerdict, moveTo, stepLine } from "./guideModel";
import { chooseMove, encoderLines, markedSection, supportText, type GpuStatus } from "./settingsModel";

const setOf = (...keys: string[]) => Object.fromEntries(keys.map((k) => [k, true]));

describe("service keys", () => {
    it("lists 22 distinct keys in four groups, addresses shown in clear", () => {
        expect(KEY_TABLE).toHaveLength(22);
        expect(new Set(ALL_KEYS).size).toBe(22);
        expect(KEY_TABLE.filter((k) => k.plain).map((k) => k.key)).toEqual([
            "OLLAMA_URL",
            "MODAL_ENDPOINT_URL",
            "LUMARRO_IMAGE_URL",
            "ZERI_TTS_URL",
        ]);
        expect(filteredGroups({}, "all").map((g) => g.group)).toEqual([...KEY_GROUPS]);
    });

    it.each([
        [999, "999"],
        [6000, "6k"],
        [1_000_000, "1M"],
        [1_500_000, "1.5M"],
    ])("shows %i tokens per minute as %s", (tpm, text) => {
        expect(formatTpm(tpm)).toBe(text);
    });

    it("writes the plan badge only with a figure", () => {
        expect(planBadge("Groq", { tier: "paid", tpm: 6000 })).toBe("Groq · Paid plan · 6k tokens/min");
        expect(planBadge("OpenAI", { tier: "free", tpm: 1_000_000 })).toBe("OpenAI · Free plan · 1M tokens/min");
        expect(planBadge("Groq", { tier: "paid", tpm: null })).toBeUndefined();
    });

    it("reads the status answer and filters rows, skipping emptied groups", () => {
        const status = keyStatusMap([
            { key: "PEXELS_API_KEY", isSet: true },
            { key: "GROQ_API_KEY", isSet: false },
            { nonsense: 1 },
        ]);
        expect(status).toEqual({ PEXELS_API_KEY: true, GROQ_API_KEY: false });
        expect(keyStatusMap("broken")).toEqual({});
        const set = filteredGroups(status, "set");
        expect(set).toEqual([expect.objectContaining({ group: "Stock Media", set: 1, total: 2 })]);
        expect(set[0]!.rows.map((r) => r.key)).toEqual(["PEXELS_API_KEY"]);
        expect(filteredGroups(setOf(...ALL_KEYS), "unset")).toEqual([]);
    });
});

describe("settings", () => {
    it("inserts the project format after the first Arch line", () => {
        const report = "Lumarro 4.5.0\nOS            Linux\nArch          x86_64\nArch2 x\nGPU           none";
        expect(supportText(report, 1).split("\n")).toEqual([
            "Lumarro 4.5.0",
            "OS            Linux",
            "Arch          x86_64",
            "Project format 1",
            "Arch2 x",
            "GPU           none",
        ]);
    });

    it("moves an empty library without asking, and asks with the count otherwise", async () => {
        const ask = vi.fn(async () => true);
        expect(await chooseMove(0, ask)).toBe(false);
        expect(ask).not.toHaveBeenCalled();
        expect(await chooseMove(3, ask)).toBe(true);
        expect(ask.mock.calls[0]).toEqual([expect.stringMatching(/^Move your 3 existing projects to the new/)]);
    });

    it("reads well without a hardware encoder or GPU", () => {
        const cpuOnly: GpuStatus = {
            gpus: [],
            preference: "auto",
            encoder: "libx264",
            codec: "h264",
            label: "CPU (x264)",
            hardware: false,
            tested: [],
            note: null,
            options: [
                { id: "auto", label: "Automatic" },
                { id: "cpu", label: "CPU (x264)" },
            ],
            benchmark: null,
        };
        expect(encoderLines(cpuOnly)).toEqual({
            badge: "CPU",
            encoder: "CPU (x264)",
            codec: "h264",
            detected: "No graphics processor found",
            measured: undefined,
            options: [
                { id: "auto", label: "Automatic (fastest measured)" },
                { id: "cpu", label: "CPU (x264)" },
            ],
        });
        expect(encoderLines(undefined).options).toEqual([{ id: "auto", label: "Automatic (fastest measured)" }]);
        const raced = encoderLines({
            ...cpuOnly,
            hardware: true,
            gpus: [{ vendor: "intel", name: "Arc A380" }],
            benchmark: { hardwareLabel: "Intel Quick Sync", hardwareMs: 4210, cpuMs: null },
        });
        expect(raced.measured).toEqual({ hardware: "Intel Quick Sync: 4.2s", cpu: "CPU (x264): gave up" });
        expect(raced.detected).toBe("Arc A380");
    });

    it("marks the highest section whose top is in the upper 35 %", () => {
        const tops = (a: number, b: number, c: number) => [
            { id: "library", top: a },
            { id: "keys", top: b },
            { id: "about", top: c },
        ];
        expect(markedSection(tops(0, 300, 900), 1000)).toBe("library");
        expect(markedSection(tops(-500, 100, 300), 1000)).toBe("keys");
        // At the end of the page the last section in view is marked, even though its top is low in the view.
        expect(markedSection(tops(-900, -300, 600), 1000, true)).toBe("about");
        expect(markedSection(tops(-900, -300, 600), 1000, false)).toBe("keys");
        expect(markedSection(tops(-500, -100, 600), 1000)).toBe("keys");
    });
});

describe("setup guide", () => {
    it("lets the side list choose only steps up to the furthest reached", () => {
        let place = { step: 0, furthest: 0 };
        expect(canChoose(place, GUIDE_STEPS.length - 1)).toBe(false);
        place = moveTo(place, 3);
        place = moveTo(place, 1);
        expect(place).toEqual({ step: 1, furthest: 3 });
        expect(canChoose(place, 3)).toBe(true);
        expect(canChoose(place, 4)).toBe(false);
        expect(stepLine(0)).toEqual({ text: "Step 1 of 7", percent: 0 });
        expect(stepLine(3)).toEqual({ text: "Step 4 of 7", percent: 50 });
        expect(stepLine(6).percent).toBe(100);
    });

    it.each([
        [[], "Nothing connected yet", undefined],
        [["GEMINI_API_KEY", "OLLAMA_URL"], "Prompts are ready", "Google Gemini, Ollama connected. Add Groq"],
        [["GEMINI_API_KEY", "DEEPGRAM_API_KEY"], "You're covered", "Google Gemini connected — scene"],
        [["GROQ_API_KEY", "OLLAMA_API_KEY"], "You're covered", "Groq connected — scene"],
    ])("the language step with %j reads %s", (keys, title, start) => {
        const v = llmVerdict(setOf(...keys));
        expect(v.title).toBe(title);
        if (start) expect(v.text.startsWith(start)).toBe(true);
    });

    it.each([
        [[], false, ["needed", "ok", "needed", "needed"]],
        [["GROQ_API_KEY", "PEXELS_API_KEY"], true, ["ok", "ok", "optional", "ok"]],
        [["GROQ_API_KEY", "AI33_API_KEY"], true, ["ok", "ok", "ok", "optional"]],
        [["PEXELS_API_KEY", "RUNWARE_API_KEY"], false, ["needed", "ok", "ok", "ok"]],
    ])("the last step with %j is ready: %s", (keys, ready, states) => {
        const s = finishSummary(setOf(...keys));
        expect(s.ready).toBe(ready);
        expect(s.title).toBe(ready ? "You're ready to create" : "Almost there");
        expect(s.rows.map((r) => r.state)).toEqual(states);
    });

    it("names what is connected on the last step", () => {
        const rows = finishSummary(setOf("GROQ_API_KEY", "AI33_API_KEY", "ZERI_TTS_URL", "PIXABAY_API_KEY")).rows;
        expect(rows.map((r) => r.text)).toEqual(["Groq", "Murmuro TTS + AI33, Zeri", "AI33", "Pixabay · free"]);
    });
});
