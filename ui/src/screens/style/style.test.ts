import { describe, expect, it } from "vitest";
import { newProject, newScene, type Project } from "../../project/document";
import {
    checkStyleDraft,
    completeCustomStyles,
    previewSceneId,
    saveStyleDraft,
    styleText,
    stylePreviewRequest,
    STYLE_TEMPLATE,
    type CustomStyle,
} from "../../tables/customStyles";
import { IMAGE_STYLES } from "../../tables/styles";
import { llmKeyWarning, reviewKeyWarnings, reviewLine } from "../wizard/wizardModel";
import { readLook } from "../../tables/looks";
import { toggleSource, sourceLocked, NEEDS_A_SOURCE, tickedLine, toggleIn, HOOK_CHOICES } from "./directorModel";
import {
    chooseImageService,
    chosenModel,
    consistencyNote,
    imageServiceOptions,
    modelLabel,
    offeredModels,
    readImageModels,
    readStockSources,
    setConsistency,
    stockOptions,
} from "./enginesModel";
import {
    changeLook,
    chooseStyle,
    emptyStylesText,
    firstUsablePicture,
    lookHint,
    lookSample,
    searchPlaceholder,
    styleTabs,
    visibleStyles,
} from "./pickerModel";

const clock = { now: () => 1000, random: () => 0.25 };
const mine = (label: string, prompt = "Medium: oil paint"): CustomStyle => ({
    id: `custom:${label.toLowerCase().replace(/\W/g, "")}`,
    label,
    prompt,
    createdAt: 1,
});

describe("the custom-style editor's checks", () => {
    const styles = [mine("Vintage Film"), mine("Neon")];
    it.each([
        ["a good style", "Mine", "Medium: oil paint\nMood: calm", {}, true],
        [
            "a name taken ignoring case",
            "  vintage FILM ",
            "Medium: oil paint",
            { nameTaken: "You already have a style called “Vintage Film”." },
            false,
        ],
        [
            "the template untouched",
            "Mine",
            STYLE_TEMPLATE,
            { placeholders: "Replace every [ … ] with your own words, or delete that line." },
            false,
        ],
        // quality words only draw a warning: the style still saves
        [
            "quality words, each named once",
            "Mine",
            "Medium: oil paint, 8K, masterpiece\nTexture: 8k, Ultra-detailed",
            {
                boosters:
                    "“8K, masterpiece, Ultra-detailed” adds little on today's image models — describe the surface or detail you want instead.",
            },
            true,
        ],
        [
            "a film stock and a resolution",
            "Film",
            "Medium: 35mm photo, 8k, grain",
            { boosters: "“8k” adds little on today's image models — describe the surface or detail you want instead." },
            true,
        ],
        ["no name", "  ", "Medium: oil paint", {}, false],
        ["a name over 40 characters", "x".repeat(41), "Medium: oil paint", {}, false],
        ["no text", "Mine", "  \n- ", {}, false],
    ])("%s", (_n, label, text, messages, canSave) => {
        const c = checkStyleDraft({ label, text }, styles);
        expect(c).toMatchObject(messages);
        for (const k of ["nameTaken", "placeholders", "boosters"] as const)
            if (!(k in messages)) expect(c[k]).toBeUndefined();
        expect(c.canSave).toBe(canSave);
    });

    it("counts the text as sent and refuses to save past 2500 characters", () => {
        const at = (n: number) => checkStyleDraft({ label: "Long", text: "**" + "a".repeat(n) + "**" }, []);
        expect(at(2500)).toMatchObject({ counter: "2500/2500", over: false, canSave: true });
        expect(at(2501)).toMatchObject({ counter: "2501/2500 — shorten it to save", over: true, canSave: false });
        expect(checkStyleDraft({ label: "L", text: "- one\n- two" }, []).counter).toBe("8/2500");
    });

    it("lets a style keep its own name when edited", () => {
        expect(checkStyleDraft({ label: "neon", text: "x" }, styles, "custom:neon").nameTaken).toBeUndefined();
        expect(checkStyleDraft({ label: "neon", text: "x" }, styles, "custom:vintagefilm").nameTaken).toBeDefined();
    });
});

describe("custom styles in projects", () => {
    it("an edited style leaves the copy a project already chose", () => {
        const first = saveStyleDraft(
            [],
            { label: "Inky", text: "Medium: ink wash" },
            undefined,
            clock.now,
            clock.random,
        );
        const project = { ...chooseStyle({ id: first.saved.id, label: "Inky", description: "", custom: first.saved }) };
        expect(project.customStyle).toEqual({ id: first.saved.id, label: "Inky", prompt: "Medium: ink wash" });
        const edited = saveStyleDraft(
            first.styles,
            { label: "Inky 2", text: "Medium: neon paint" },
            first.saved.id,
            clock.now,
            clock.random,
        );
        expect(edited.styles).toHaveLength(1);
        expect(edited.saved.id).toBe(first.saved.id);
        expect(styleText(project, edited.styles)).toBe("Medium: ink wash");
        // Deleting it from the list leaves the copy too.
        expect(styleText(project, [])).toBe("Medium: ink wash");
        // A project without a copy follows the list.
        expect(styleText({ imageStyle: first.saved.id }, edited.styles)).toBe("Medium: neon paint");
        expect(completeCustomStyles(edited.styles)).toHaveLength(1);
    });

    it.each([
        ["custom:AbC-12", "style_preview_custom_abc_12"],
        ["Vintage  Film!", "style_preview_vintage_film_"],
        ["***", "style_preview__"],
        ["", "style_preview_new"],
    ])("the preview of %j is stored as %s", (id, sceneId) => {
        expect(previewSceneId(id)).toBe(sceneId);
    });

    it("asks for the preview with the project's service, model and frame", () => {
        const p = newProject(clock);
        p.auto = { ...p.auto, imageProvider: "runware", imageModel: "m1" };
        p.aspectRatio = "9:16";
        expect(stylePreviewRequest(p, "", "- **Medium**: ink.\n")).toMatchObject({
            projectId: p.id,
            sceneId: "style_preview_new",
            provider: "runware",
            model: "m1",
            imageStyle: "custom",
            stylePrompt: "Medium: ink",
            aspectRatio: "9:16",
        });
    });
});

describe("the style picker", () => {
    const custom = [mine("Doodle Ink"), mine("Film")];
    it("counts and tabs", () => {
        expect(searchPlaceholder(2)).toBe(`Search ${IMAGE_STYLES.length + 2} styles…`);
        expect(styleTabs(0)[1]!.label).toBe("Custom");
        expect(
            styleTabs(2)
                .map((t) => t.label)
                .slice(0, 4),
        ).toEqual(["All", "Custom (2)", "Realistic", "Animation"]);
    });

    it.each([
        ["All", "", 2 + IMAGE_STYLES.length, "custom:doodleink"],
        ["All", "DOODLE", undefined, "custom:doodleink"],
        ["Custom", "film", 1, "custom:film"],
        ["Realistic", "", 4, "photorealistic"],
        ["Realistic", "anime", 0, undefined],
    ])("%s searching %j", (tab, text, count, firstId) => {
        const got = visibleStyles(custom, tab, text);
        if (count !== undefined) expect(got).toHaveLength(count);
        expect(got[0]?.id).toBe(firstId);
        for (const e of got) expect(e.label.toLowerCase()).toContain(text.toLowerCase());
    });

    it("lists the caller's styles first", () => {
        const got = visibleStyles([], "All", "", ["anime", "cartoon"]);
        expect(got.slice(0, 2).map((e) => e.id)).toEqual(["anime", "cartoon"]);
    });

    it.each([
        ["Custom", "", 0, "No custom styles yet — describe a look once and use it in every project."],
        ["Custom", "zz", 2, "No custom styles match “zz”."],
        ["All", "zz", 2, "No styles match “zz”."],
    ])("empty %s %j", (tab, text, n, line) => {
        expect(emptyStylesText(tab, text, n)).toBe(line);
    });

    it("stores a preset without a copy", () => {
        expect(chooseStyle({ id: "anime", label: "Anime", description: "" })).toEqual({
            imageStyle: "anime",
            customStyle: undefined,
        });
    });
});

function withVisuals(items: Record<string, unknown>[]): Project {
    const p = newProject(clock);
    const s = newScene("One.", "", 0, clock);
    s.shots = items.map((x, i) => ({ id: `k${i}`, visualPrompt: "", weight: 1, footage: "ai-image", ...x }));
    p.scenes = [s];
    return p;
}

describe("the look picker", () => {
    it.each([
        [
            "a drawn card, a chart and a motion graphic are skipped",
            [
                { footage: "motion-graphic", visual: { kind: "image", source: "graphic", path: "/g.png" } },
                { footage: "chart", visual: { kind: "image", source: "x", path: "/c.png" } },
                { footage: "ai-image", visual: { kind: "image", source: "graphic", path: "/d.png" } },
                { footage: "stock-video", visual: { kind: "video", source: "pexels", path: "/v.mp4" } },
            ],
            { path: "/v.mp4", kind: "video" },
        ],
        ["nothing filled", [{ footage: "ai-image" }], undefined],
        [
            "a picture",
            [{ footage: "ai-image", visual: { kind: "image", source: "replicate", path: "/a.png" } }],
            { path: "/a.png", kind: "image" },
        ],
    ])("%s", (_n, items, want) => {
        expect(firstUsablePicture(withVisuals(items))).toEqual(want);
    });

    it("names the sample pictures and the hint", () => {
        expect(lookSample("noir", "16:9")).toBe("/looks/noir-wide.jpg");
        expect(lookSample("noir", "9:16")).toBe("/looks/noir-tall.jpg");
        expect(lookHint(readLook({ preset: "none" }))).toBe("The pictures as they are");
        expect(lookHint(readLook({ preset: "noir" }))).toBe(
            "Hard black and white, dark edges — drama. Maps, charts, text cards and the hook keep their own colours.",
        );
    });

    it("never switches cinema bars on for a 9:16 project", () => {
        expect(changeLook({ aspectRatio: "9:16", look: undefined }, { letterbox: true }).letterbox).toBe(false);
        expect(changeLook({ aspectRatio: "16:9", look: undefined }, { letterbox: true }).letterbox).toBe(true);
        expect(changeLook({ aspectRatio: "16:9", look: undefined }, { strength: 1.4 }).strength).toBe(1);
    });
});

describe("image and stock pickers", () => {
    const p = newProject(clock);
    it.each([
        [
            "keys unknown: everything",
            undefined,
            "replicate",
            false,
            ["replicate", "runware", "together", "modal", "ai33", "lumarro"],
            undefined,
        ],
        [
            "only Runware's key",
            new Set(["RUNWARE_API_KEY"]),
            "replicate",
            false,
            ["replicate", "runware", ""],
            "Replicate (no API key)",
        ],
        [
            "consistent characters",
            new Set(["RUNWARE_API_KEY"]),
            "runware",
            true,
            ["runware", ""],
            "+1 more — add its key in Settings",
        ],
        [
            "consistent characters asked of the service that makes the pictures without references",
            new Set(["REPLICATE_API_TOKEN"]),
            "replicate",
            true,
            ["replicate", ""],
            "Replicate",
        ],
    ])("%s", (_n, keys, provider, consistency, ids, someLabel) => {
        const opts = imageServiceOptions({ auto: { ...p.auto, imageProvider: provider }, consistency }, keys);
        expect(opts.map((o) => o.id)).toEqual(ids);
        if (someLabel) expect(opts.map((o) => o.label)).toContain(someLabel);
        expect(opts.filter((o) => o.disabled).every((o) => o.id === "")).toBe(true);
    });

    it("offers the stock sources `stock_sources` lists, all of them while unknown", () => {
        const avail = readStockSources([{ id: "openverse" }, { id: "wikimedia" }, { id: "nasa" }, { id: "archive" }]);
        const opts = stockOptions({ auto: { ...p.auto, stockProvider: "pexels" } }, avail);
        expect(opts.map((o) => o.label)).toEqual([
            "All available sources",
            "Pexels (no API key)",
            "Openverse",
            "Wikimedia Commons",
            "NASA",
            "Internet Archive",
            "+1 more — add its key in Settings",
        ]);
        expect(stockOptions(p, undefined)).toHaveLength(7);
    });

    const models = readImageModels([
        { id: "a", label: "Alpha", costPer1k: 3 },
        { id: "b", label: "Beta", maxRefs: 4, costPer1k: 40.4 },
        { id: "c", label: "", maxRefs: 1 },
        { label: "no id" },
    ]);
    it.each([
        [false, ["Alpha · $3.00/1k", "Beta · $40/1k", "c"]],
        [true, ["Beta · 4 refs · $40/1k", "c · 1 refs"]],
    ])("labels models (consistent characters %s)", (consistency, labels) => {
        expect(offeredModels(models, consistency).map((m) => modelLabel(m, consistency))).toEqual(labels);
    });

    it("offers every model of a service that takes no references, and says the characters may differ", () => {
        const flat = readImageModels([{ id: "black-forest-labs/flux-schnell", label: "FLUX.1 Schnell" }]);
        expect(offeredModels(flat, true).map((m) => m.label)).toEqual(["FLUX.1 Schnell"]);
        const q = { auto: { ...p.auto, imageProvider: "replicate" }, consistency: true };
        expect(consistencyNote(q)).toMatch(/^Replicate makes each picture on its own/);
        expect(consistencyNote({ ...q, consistency: false })).toBeUndefined();
        expect(consistencyNote({ ...q, auto: { ...q.auto, imageProvider: "runware" } })).toBeUndefined();
    });

    it("keeps the saved model when listed, else the first; a new service or consistency clears it", () => {
        expect(chosenModel(models, "b")).toBe("b");
        expect(chosenModel(models, "gone")).toBe("a");
        expect(chosenModel([], "gone")).toBe("");
        const q = { auto: { ...p.auto, imageProvider: "replicate", imageModel: "x" } };
        expect(chooseImageService(q, "together").auto).toMatchObject({ imageProvider: "together", imageModel: "" });
        expect(setConsistency(q, true)).toMatchObject({
            consistency: true,
            auto: { imageProvider: "runware", imageModel: "" },
        });
        const lum = { auto: { ...p.auto, imageProvider: "lumarro", imageModel: "x" } };
        expect(setConsistency(lum, true)).toMatchObject({
            consistency: true,
            auto: { imageProvider: "lumarro", imageModel: "x" },
        });
        expect(setConsistency(q, false)).toMatchObject({ consistency: false, auto: { imageProvider: "replicate" } });
    });
});

describe("the director's sources", () => {
    const d = (palette: string[]) => ({ director: { ...newProject(clock).director, palette } });
    it.each([
        [
            "unticking the last picture source beside data",
            ["ai-image", "chart", "map"],
            "ai-image",
            undefined,
            NEEDS_A_SOURCE,
        ],
        [
            "unticking one of two picture sources",
            ["ai-image", "stock-video", "chart"],
            "ai-image",
            ["stock-video", "chart"],
            undefined,
        ],
        ["unticking a data source", ["ai-image", "chart"], "chart", ["ai-image"], undefined],
        [
            "motion graphics count as a source",
            ["motion-graphic", "figures"],
            "motion-graphic",
            undefined,
            NEEDS_A_SOURCE,
        ],
        [
            "ticking keeps the table's order",
            ["map", "stock-image"],
            "ai-image",
            ["ai-image", "stock-image", "map"],
            undefined,
        ],
        ["an empty palette is the three picture kinds", [], "stock-image", ["ai-image", "stock-video"], undefined],
    ])("%s", (_n, palette, id, next, refused) => {
        const r = toggleSource(d(palette), id);
        expect(r.palette).toEqual(next);
        expect(r.refused).toBe(refused);
        expect(sourceLocked(d(palette), id)).toBe(refused);
    });

    it("lists ticked hook styles or any", () => {
        expect(tickedLine(HOOK_CHOICES, [])).toBe("— any");
        expect(tickedLine(HOOK_CHOICES, ["question", "statement"])).toBe("Statement, Question");
        expect(toggleIn(HOOK_CHOICES, ["question"], "statement")).toEqual(["statement", "question"]);
        expect(toggleIn(HOOK_CHOICES, ["question"], "question")).toEqual([]);
    });
});

describe("the Review step reports what was chosen", () => {
    const base = newProject(clock);
    it.each([
        [{}, "16:9", "No look"],
        [{ preset: "none" }, "16:9", "No look"],
        [{ preset: "vintage", grain: "fine", vignette: "soft" }, "16:9", "Vintage film · Fine grain · Soft vignette"],
        [{ preset: "noir", strength: 0.55, letterbox: true }, "16:9", "Noir · 55% · Cinema bars"],
        [{ grain: "heavy", letterbox: true }, "9:16", "Heavy grain"],
    ])("look %j on %s", (look, aspectRatio, line) => {
        expect(
            reviewLine("colour", { ...base, look: look as Project["look"], aspectRatio: aspectRatio as "16:9" }),
        ).toBe(line);
    });

    it("names the custom style only while it is the chosen one, and the picture sources", () => {
        const custom = { id: "custom:a", label: "Inky", prompt: "ink" };
        expect(reviewLine("style", { ...base, imageStyle: "custom:a", customStyle: custom })).toBe("Inky");
        expect(reviewLine("style", { ...base, imageStyle: "anime", customStyle: custom })).toBe("Anime");
        const ai = { ...base, consistency: true, auto: { ...base.auto, imageProvider: "runware", imageModel: "m1" } };
        // The model by the label its service lists; never its id, which the service names only while unknown.
        expect(reviewLine("models", ai, "Voice", "Model One")).toBe(
            "Groq · Groq Whisper · Runware Model One · Consistent characters",
        );
        expect(reviewLine("models", ai)).toBe("Groq · Groq Whisper · Runware · Consistent characters");
        expect(reviewLine("models", { ...base, sourceMode: "stock-video" })).toBe(
            "Groq · Groq Whisper · All available sources",
        );
        expect(reviewLine("build", { ...base, auto: { ...base.auto, enabled: true } })).toBe(
            "One visual per scene · Auto mode",
        );
    });
});

describe("the Models step", () => {
    it("warns when the Director's language model has no key; a local server needs none", () => {
        const p = newProject(clock);
        expect(llmKeyWarning(p, new Set())).toBe("No API key for Groq. Add it in Settings, or pick another provider.");
        expect(llmKeyWarning(p, new Set(["GROQ_API_KEY"]))).toBeUndefined();
        expect(llmKeyWarning(p, undefined)).toBeUndefined();
        expect(llmKeyWarning({ llm: { provider: "ollama", model: "" } }, new Set())).toBeUndefined();
    });

    it("is repeated on the Review, one sentence for each chosen model that has no key", () => {
        const director = { ...newProject(clock), sourceMode: "ai-director" as const };
        const none = new Set<string>();
        const groq = "No API key for Groq. Add it in Settings, or pick another provider.";
        const whisper = "No API key for Groq Whisper. Add it in Settings, or captions will not be timed.";
        const replicate = "No API key for Replicate. Add it in Settings, or pick another provider.";
        const pexels = "No API key for Pexels. Add it in Settings, or pick another provider.";
        const stockPexels = { ...director, auto: { ...director.auto, stockProvider: "pexels" } };
        for (const [p, keys, stock, want] of [
            [director, none, none, [groq, whisper, replicate]],
            [director, new Set(["GROQ_API_KEY"]), none, [replicate]],
            [director, new Set(["GROQ_API_KEY", "REPLICATE_API_TOKEN"]), none, []],
            // Pexels cannot be searched without its key; "auto" searches whatever can be.
            [stockPexels, new Set(["GROQ_API_KEY", "REPLICATE_API_TOKEN"]), new Set(["openverse"]), [pexels]],
            [stockPexels, new Set(["GROQ_API_KEY", "REPLICATE_API_TOKEN"]), new Set(["pexels"]), []],
            [{ ...director, sourceMode: "stock-image" as const }, new Set(["GROQ_API_KEY"]), none, []],
            [
                { ...director, sourceMode: "ai-image" as const, auto: stockPexels.auto },
                none,
                none,
                [groq, whisper, replicate],
            ],
            // While the keys are not known yet nothing is said.
            [director, undefined, undefined, []],
        ] as const) {
            expect(reviewKeyWarnings(p, keys, stock), JSON.stringify([p.sourceMode, keys && [...keys]])).toEqual(want);
        }
    });
});
