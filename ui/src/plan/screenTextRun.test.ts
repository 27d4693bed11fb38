import { describe, expect, it } from "vitest";
import { boardInputs } from "../draw/board/boardClip";
import { GRAPHIC_DRAWERS, screenSig, shotMsOf } from "../draw/clips/graphicClip";
import { newProject, newScene, newShot, type Project, type WordTiming } from "../project/document";
import {
    captionWords,
    SCREEN_LANGUAGES,
    screenProject,
    screenShot,
    screenStrings,
    screenTargets,
    screenTextPending,
    setScreenTextMode,
} from "../project/screenText";
import { systemClock } from "../store/clock";
import {
    captionChunks,
    createScreenTextRunner,
    retime,
    screenWordsPending,
    type ScreenTextRequest,
} from "./screenTextRun";

const words = (text: string, step = 300, gap = 0): WordTiming[] =>
    text
        .split(" ")
        .map((word, i) => ({ word, startMs: i * step + (i > 0 ? gap : 0), endMs: i * step + 250 + (i > 0 ? gap : 0) }));

/** A project whose scenes each show one card; `n` cards, the first scene spoken in Hindi. */
function project(cards: number, mode: "roman" | "translate" = "translate", target = "Hindi"): Project {
    let p: Project = { ...newProject(systemClock), id: "proj_st" };
    p.scenes = Array.from({ length: cards }, (_, i) => {
        const s = newScene(`Scene ${i}`, "", i, systemClock);
        const shot = newShot({ footage: "motion-graphic", prompt: `Card number ${i}` }, systemClock);
        s.shots = [shot];
        if (i === 0) s.words = words("नमस्ते दुनिया यह एक परीक्षा है।");
        return s;
    });
    p = setScreenTextMode(p, mode, target);
    return p;
}

/** The open project in a box, a fake model that answers upper case (or fails), and the calls it saw. */
function harness(
    start: Project,
    model: (req: ScreenTextRequest) => unknown = (r) => r.items.map((s) => s.toUpperCase()),
) {
    const box = { p: start as Project | undefined, now: 1000 };
    const asked: ScreenTextRequest[] = [];
    const redrawn: string[] = [];
    const logs: string[] = [];
    let saves = 0;
    const runner = createScreenTextRunner({
        project: () => box.p,
        update: (id, fn) => {
            if (box.p?.id === id) box.p = fn(box.p);
        },
        save: async () => void saves++,
        convert: async (req) => {
            asked.push(req);
            await Promise.resolve();
            return model(req);
        },
        redraw: async (sceneId, shotId) => {
            redrawn.push(`${sceneId}/${shotId}`);
            if (shotId.endsWith("!")) throw new Error("no");
        },
        log: (l) => logs.push(l),
        now: () => box.now,
    });
    return { box, asked, redrawn, logs, runner, saves: () => saves };
}

describe("screen text conversion", () => {
    it("100 strings go as label batches of 40, 40 and 20, then the captions", async () => {
        const h = harness(project(100));
        const progress: string[] = [];
        const r = await h.runner.convert({ onProgress: (d, t) => progress.push(`${d}/${t}`) });
        expect(h.asked.map((a) => `${a.kind}:${a.items.length}`)).toEqual([
            "labels:40",
            "labels:40",
            "labels:20",
            "captions:1",
        ]);
        expect(h.asked[0]).toMatchObject({ mode: "translate", target: "Hindi", provider: h.box.p!.llm.provider });
        expect(progress).toEqual(["0/4", "1/4", "2/4", "3/4", "4/4"]);
        expect(r).toEqual({ converted: 101 });
        const p = h.box.p!;
        expect(screenShot(p, p.scenes[3]!.shots![0]!).graphicText).toBe("CARD NUMBER 3");
        expect(screenTextPending(p)).toBe(false);
        expect(h.saves()).toBe(4);
    });

    it("switching from Hindi to Urdu makes every stored string stale and converts again", async () => {
        const h = harness(project(3));
        await h.runner.convert();
        expect(screenTextPending(h.box.p!)).toBe(false);
        h.box.p = setScreenTextMode(h.box.p!, "translate", "Urdu");
        expect(screenTextPending(h.box.p)).toBe(true);
        expect(screenShot(h.box.p, h.box.p.scenes[1]!.shots![0]!).graphicText).toBe("Card number 1");
        h.asked.length = 0;
        await h.runner.convert();
        expect(h.asked.map((a) => [a.target, a.kind, a.items.length])).toEqual([
            ["Urdu", "labels", 3],
            ["Urdu", "captions", 1],
        ]);
        expect(h.box.p.screenText).toMatchObject({ madeFor: "translate:Urdu" });
    });

    it("merges into the project as it is after the wait, keeping edits made meanwhile", async () => {
        const h = harness(project(2), (r) => {
            h.box.p = { ...h.box.p!, title: "Renamed while converting" };
            return r.items.map((s) => `<${s}>`);
        });
        await h.runner.convert({ captions: false });
        expect(h.box.p!.title).toBe("Renamed while converting");
        expect(Object.keys((h.box.p!.screenText as { strings: object }).strings)).toHaveLength(2);
    });

    it("an empty answer keeps the original; a failure blocks automatic runs for 60 s", async () => {
        const h = harness(project(2), (r) => (r.kind === "labels" ? [null, ""] : Promise.reject(new Error("quota"))));
        const r = await h.runner.convert();
        expect(r).toEqual({ converted: 2, error: "quota" });
        expect(screenShot(h.box.p!, h.box.p!.scenes[0]!.shots![0]!).graphicText).toBe("Card number 0");
        expect(h.runner.autoConvertDue(h.box.p!)).toBe(false);
        h.box.now += 59999;
        expect(h.runner.autoConvertDue(h.box.p!)).toBe(false);
        h.box.now += 1;
        expect(h.runner.autoConvertDue(h.box.p!)).toBe(true);
        expect(h.runner.autoConvertDue(setScreenTextMode(h.box.p!, "original"))).toBe(false);
    });

    it("runs one conversion at a time: a second call waits and finds nothing left", async () => {
        const h = harness(project(2));
        const [a, b] = await Promise.all([h.runner.convert(), h.runner.convert()]);
        expect([a.converted, b.converted]).toEqual([3, 0]);
        expect(h.asked).toHaveLength(2);
    });

    it("stops when another project was opened", async () => {
        const h = harness(project(45), () => {
            h.box.p = { ...newProject(systemClock), id: "proj_other" };
            return [];
        });
        await h.runner.convert();
        expect(h.asked).toHaveLength(1);
    });

    it("draws again only the graphics whose words changed; a failure is logged and the others go on", async () => {
        const p = project(3);
        const chart = { title: "Harvest", points: [{ label: "2020", value: 1 }] };
        const chartShot = (id: string, title: string) => {
            const shot = { ...newShot({ footage: "chart", prompt: "" }, systemClock), id, chart: { ...chart, title } };
            return {
                ...shot,
                visual: { kind: "video", source: "graphic", path: `/v/${id}.mp4`, screenSig: screenSig(shot) },
            };
        };
        p.scenes[1]!.shots = [
            chartShot("shot_a", "Harvest"),
            chartShot("shot_b!", "Rain"),
            chartShot("shot_c", "1999"),
        ];
        const h = harness(p);
        await h.runner.convert();
        expect(h.redrawn).toEqual([`${p.scenes[1]!.id}/shot_a`, `${p.scenes[1]!.id}/shot_b!`]);
        expect(h.logs).toEqual(["A chart in scene 2 could not be drawn in the new words."]);
    });
});

describe("words of marks and boards", () => {
    const element = { page: 0, slot: "a", at: 0, draw: 1, colourDur: 0 };
    /** Scene 1 is a board scene drawing a text and a chart; scene 2 shows a picture with two marks. */
    function marksAndBoard(): Project {
        const p = project(2);
        p.scenes[0] = {
            ...p.scenes[0]!,
            board: {
                on: true,
                elements: [
                    { ...element, kind: "text", text: "Rivers flood", emphasis: "flood" },
                    {
                        ...element,
                        kind: "chart",
                        chart: {
                            unit: "tons",
                            points: [
                                { label: "Rice", value: 3 },
                                { label: "1999", value: 2 },
                            ],
                        },
                    },
                ],
            },
        };
        const shot = {
            ...p.scenes[1]!.shots![0]!,
            marks: [
                { id: "m1", kind: "callout", word: 0, thing: "river", text: "Nile", sub: "a long river" },
                { id: "m2", kind: "word", word: 0, lines: [{ text: "Go", word: 0 }] },
            ],
        };
        p.scenes[1] = { ...p.scenes[1]!, shots: [shot] };
        return p;
    }

    it("board items and mark texts are sent with the labels; a board's hidden card is not", async () => {
        const h = harness(marksAndBoard());
        await h.runner.convert();
        expect(h.asked.filter((a) => a.kind === "labels").map((a) => a.items)).toEqual([
            ["Card number 1", "Nile", "a long river", "Go", "Rivers flood", "flood", "Rice", "tons"],
        ]);
        const p = h.box.p!;
        expect(screenWordsPending(p)).toBe(false);
        // A board item changed after the conversion is waiting again.
        const board = p.scenes[0]!.board!;
        const elements = board.elements as { text?: string }[];
        const edited = {
            ...p,
            scenes: [{ ...p.scenes[0]!, board: { ...board, elements: [{ ...elements[0], text: "Rivers rise" }] } }],
        };
        expect(screenWordsPending(edited)).toBe(true);
    });

    it("a board draws its items' texts, emphasis and chart words converted", async () => {
        const h = harness(marksAndBoard());
        await h.runner.convert({ captions: false });
        const p = h.box.p!;
        expect(boardInputs(p, p.scenes[0]!, 3000).elements).toMatchObject([
            { text: "RIVERS FLOOD", emphasis: "FLOOD" },
            {
                chart: {
                    unit: "TONS",
                    points: [
                        { label: "RICE", value: 3 },
                        { label: "1999", value: 2 },
                    ],
                },
            },
        ]);
        const written = setScreenTextMode(p, "original");
        expect(boardInputs(written, written.scenes[0]!, 3000).elements[0]).toMatchObject({ text: "Rivers flood" });
    });

    it("a figure scene whose arrival changed is drawn again though its words did not", async () => {
        const p = project(2);
        const scene = p.scenes[1]!;
        const figures = (id: string, drawnFor: (sig: string) => string) => {
            const shot = { ...newShot({ footage: "figures", prompt: "" }, systemClock), id, figures: { tag: "1" } };
            const sig = GRAPHIC_DRAWERS.find((d) => d.footage === "figures")!.arriveSig!(
                p,
                shot,
                shotMsOf(p, scene, shot),
            );
            const visual = { kind: "video", source: "graphic", path: `/v/${id}.mp4`, screenSig: screenSig(shot) };
            return { ...shot, visual: { ...visual, arriveSig: drawnFor(sig) } };
        };
        scene.shots = [figures("shot_same", (sig) => sig), figures("shot_moved", (sig) => `${sig}x`)];
        const h = harness(p);
        await h.runner.convert({ captions: false });
        expect(h.redrawn).toEqual([`${scene.id}/shot_moved`]);
    });
});

describe("captions", () => {
    it.each([
        [
            "15 words without punctuation are cut after 12",
            words("a b c d e f g h i j k l m n o"),
            [
                [0, 12],
                [12, 15],
            ],
        ],
        [
            "a sentence end, closing quote allowed",
            words("One two.” three four"),
            [
                [0, 2],
                [2, 4],
            ],
        ],
        [
            "a comma only from the fourth word",
            words("a, b c d, e f"),
            [
                [0, 4],
                [4, 6],
            ],
        ],
        [
            "Devanagari full stop",
            words("एक दो। तीन"),
            [
                [0, 2],
                [2, 3],
            ],
        ],
        [
            "a pause over 600 ms",
            words("a b c", 300, 700),
            [
                [0, 1],
                [1, 3],
            ],
        ],
    ])("chunks: %s", (_, w, chunks) => {
        expect(captionChunks(w)).toEqual(chunks);
    });

    it("romanising 5 words into 5 keeps every word's timing; 5 into 4 spreads by characters", () => {
        const five = words("a bb ccc dddd eeeee");
        expect(retime(five, "v w x y z", "roman").map((w) => [w.startMs, w.endMs])).toEqual(
            five.map((w) => [w.startMs, w.endMs]),
        );
        // The chunk runs 0 to 1450 ms; "abc" takes 4 of 10 characters, each other word 2.
        expect(retime(five, "abc d e f", "roman")).toEqual([
            { word: "abc", startMs: 0, endMs: 580 },
            { word: "d", startMs: 580, endMs: 870 },
            { word: "e", startMs: 870, endMs: 1160 },
            { word: "f", startMs: 1160, endMs: 1450 },
        ]);
        expect(retime(five, "v w x y z", "translate")[4]).toEqual({ word: "z", startMs: 1160, endMs: 1450 });
    });

    it("stored captions count only while the scene's words are the ones they were made from", async () => {
        const h = harness(project(1));
        await h.runner.convert();
        const p = h.box.p!;
        expect(captionWords(p, p.scenes[0]!).map((w) => w.word)).toEqual(
            ["नमस्ते", "दुनिया", "यह", "एक", "परीक्षा", "है।"].map((w) => w.toUpperCase()),
        );
        const edited = { ...p, scenes: [{ ...p.scenes[0]!, words: words("नमस्ते दुनिया") }] };
        expect(captionWords(edited, edited.scenes[0]!).map((w) => w.word)).toEqual(["नमस्ते", "दुनिया"]);
    });
});

/** The project with these strings stored as its current conversion into Hindi. */
const inHindi = (p: Project, strings: Record<string, string>): Project => ({
    ...p,
    screenText: { mode: "translate", target: "Hindi", madeFor: "translate:Hindi", strings },
});

describe("applying conversions", () => {
    it("a card emphasis that the translation dropped is no longer highlighted", () => {
        let p = project(1);
        const shot = { ...p.scenes[0]!.shots![0]!, graphicText: "A brave crossing", graphicEmphasis: "brave" };
        p.scenes[0]!.shots = [shot];
        p = inHindi(p, { "A brave crossing": "एक साहसी यात्रा", brave: "बहादुर" });
        expect(screenShot(p, shot)).toMatchObject({ graphicText: "एक साहसी यात्रा" });
        expect(screenShot(p, shot).graphicEmphasis).toBeUndefined();
        const kept = {
            ...p,
            screenText: { ...p.screenText!, strings: { "A brave crossing": "एक साहसी यात्रा", brave: "साहसी" } },
        };
        expect(screenShot(kept, shot).graphicEmphasis).toBe("साहसी");
    });

    it("board scenes convert only their hook; text layers convert; the projection is kept per project", () => {
        let p = project(1);
        const shot = { ...p.scenes[0]!.shots![0]!, hook: { lead: "Then", punch: "Now" } };
        p.scenes[0] = { ...p.scenes[0]!, board: { on: true }, shots: [shot] };
        p.tracks = [
            {
                id: "t",
                kind: "overlay",
                name: "Overlay 1",
                muted: false,
                locked: false,
                clips: [
                    {
                        id: "c",
                        kind: "text",
                        text: "Hello",
                        label: "Text",
                        startMs: 0,
                        durationMs: 1000,
                        sourceInMs: 0,
                        volume: 1,
                        fadeMs: 0,
                        x: 0.5,
                        y: 0.5,
                        scale: 1,
                        opacity: 1,
                    },
                ],
            },
        ];
        p = {
            ...p,
            screenText: {
                mode: "roman",
                madeFor: "roman",
                strings: { Then: "T", Now: "N", "Card number 0": "C", Hello: "H" },
            },
        };
        const out = screenProject(p);
        expect(out.scenes[0]!.shots![0]).toMatchObject({
            hook: { lead: "T", punch: "N" },
            graphicText: "Card number 0",
        });
        expect(out.tracks[0]!.clips[0]!.text).toBe("H");
        expect(screenProject(p)).toBe(out);
        expect(screenProject(setScreenTextMode(p, "original"))).not.toBe(out);
    });

    it("a timeline's dates are sent and shown converted with its events", () => {
        let p = project(1);
        const shot = {
            ...p.scenes[0]!.shots![0]!,
            footage: "timeline" as const,
            timeline: {
                title: "The race",
                events: [
                    { when: "July 1969", label: "Apollo 11 lands" },
                    { when: "1972", label: "The last landing" },
                ],
            },
        };
        p.scenes[0]!.shots = [shot];
        expect(screenStrings(p)).toEqual(
            expect.arrayContaining(["The race", "July 1969", "Apollo 11 lands", "1972", "The last landing"]),
        );
        p = inHindi(p, { "July 1969": "जुलाई 1969", "Apollo 11 lands": "अपोलो 11 उतरा" });
        expect(screenShot(p, shot).timeline).toMatchObject({
            events: [
                { when: "जुलाई 1969", label: "अपोलो 11 उतरा" },
                { when: "1972", label: "The last landing" },
            ],
        });
    });

    it("offers the 22 languages to translate into, keeping a stored target of another name", () => {
        expect(SCREEN_LANGUAGES).toHaveLength(22);
        expect(screenTargets()).toEqual(SCREEN_LANGUAGES);
        expect(screenTargets("Punjabi")).toEqual(SCREEN_LANGUAGES);
        expect(screenTargets("Panjabi")).toEqual(["Panjabi", ...SCREEN_LANGUAGES]);
    });

    it("romanising leaves Latin-only strings alone", () => {
        const p = project(2, "roman");
        expect(screenTextPending(p)).toBe(true);
        const h = harness(p);
        return h.runner.convert().then(() => expect(h.asked.map((a) => a.kind)).toEqual(["captions"]));
    });
});
