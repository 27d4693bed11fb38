import { describe, expect, it, vi } from "vitest";
import { newProject, type Project, type Scene, type Shot } from "../../project/document";
import { LIMITS } from "../../project/limits";
import { enoughSaid, noteProblems, ruleShots, thingsToShots, type PlanThing } from "./answers";
import { timed } from "../../script/timedWords.fixture";
import { systemClock } from "../../store/clock";
import { BOARD_ROW } from "../../draw/board/boardClip";
import { withDrawnRecords } from "../../draw/testing/drawnRecords";
import {
    boardDrawnStates,
    boardsFooterView,
    boardsFromRecording,
    boardsFromScript,
    boardStatus,
    doodleDefaults,
    everyBoardDrawn,
    NO_WORDS,
    planAgainText,
    planSummary,
    remakeText,
    titleFromScript,
} from "./doodle";
import {
    addThing,
    BOARD_FULL,
    canAddThing,
    canMerge,
    canSplit,
    drawingOrder,
    editThing,
    mergeBoards,
    mergeRefusal,
    moveThing,
    ONE_SENTENCE,
    orderWithPoint,
    removeThing,
    splitBoard,
} from "./edits";
import { BATCH, castLine, planAllBoards, planOneBoard, RETRY_MS, type PlanDeps, type PlanRequest } from "./planBoards";
import { promptKey, reviewBoards, valuesByYear } from "./review";
import { initialRunState, type AutoRunState } from "../director/run/runState";

let seq = 0;
const newId = () => `n${++seq}`;
const ids = (shots: readonly Shot[]) => shots.map((s) => [s.fromWord, s.wb?.kind]);

function board(id: string, narration: string, shots: Partial<Shot>[] = [], stepMs = 400): Scene {
    const words = narration.split(/\s+/u).filter(Boolean);
    return {
        id,
        index: 0,
        narration,
        visualPrompt: "",
        board: { on: true },
        audio: { path: `${id}.mp3`, durationMs: words.length * stepMs },
        words: words.map((word, i) => ({ word, startMs: i * stepMs, endMs: i * stepMs + stepMs - 20 })),
        shots: shots.map((s, i) => ({ id: `${id}k${i}`, footage: "ai-image", visualPrompt: "", weight: 1, ...s })),
    };
}

const NARRATION =
    "The first farmers planted wheat along the river banks and watched the water rise every spring season.";

describe("answers to shots", () => {
    it.each([
        [
            "a picture at word 2 and another at 4 keeps only the first",
            [
                { kind: "picture", word: 0, prompt: "farmers" },
                { kind: "picture", word: 2, prompt: "wheat" },
                { kind: "picture", word: 4, prompt: "river" },
            ],
            "Farmers plant wheat by rivers in spring now.",
            [[0, "picture"]],
        ],
        [
            "a short shared note may follow a picture 5 words on",
            [
                { kind: "picture", word: 0, prompt: "farmers" },
                { kind: "text", word: 5, text: "planted wheat", share: true },
                { kind: "text", word: 7, text: "river banks", share: true },
            ],
            NARRATION,
            [
                [0, "picture"],
                [5, "text"],
            ],
        ],
        [
            "the first thing always starts at word 0, and things past the end are dropped",
            [
                { kind: "picture", word: 3, prompt: "farmers" },
                { kind: "picture", word: 99, prompt: "river" },
            ],
            NARRATION,
            [[0, "picture"]],
        ],
        [
            "a picture needs a prompt, an icon the set, a shape the four",
            [
                { kind: "picture", word: 0 },
                { kind: "icon", word: 0, icon: "nope" },
                { kind: "shape", word: 0, shape: "highlight" },
                { kind: "shape", word: 2, shape: "box" },
            ],
            NARRATION,
            [[0, "shape"]],
        ],
    ] as [string, PlanThing[], string, unknown[]][])("%s", (_, things, narration, want) => {
        expect(ids(thingsToShots(narration, things, newId))).toEqual(want);
    });

    it.each([
        ["42", true],
        ["one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen", true],
        ["farmers planted wheat", false],
        ["farmers loved golden bread", true],
        ["the river of", true],
        ["", true],
    ])("note %j refused: %s", (text, refused) => {
        const narration = `${NARRATION} one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen 42`;
        expect(noteProblems(text, narration).length > 0).toBe(refused);
    });

    it.each([
        ["river banks flood", true],
        ["golden cities shine", false],
        ["the river and the moon", true],
    ])("40 %% rule: %s → %s", (text, ok) => expect(enoughSaid(text, NARRATION)).toBe(ok));

    it.each([
        ["as said", "It cost 40 then 75 dollars.", [40, 75], 1],
        ["in millions", "It cost 2.5 million then 4 million dollars.", [2.5, 4], 1],
        ["in thousands", "It cost 2.5 million then 4 million dollars.", [2500, 4000], 1],
        ["in full", "It cost 2.5 million then 4 million dollars.", [2.5e6, 4e6], 1],
        ["a value not said", "It cost 40 then 75 dollars.", [40, 76], 0],
        ["one point", "It cost 40 then 75 dollars.", [40], 0],
    ])("a chart with values %s", (_, narration, values, n) => {
        const chart = { kind: "bar", points: values.map((value, i) => ({ label: `L${i}`, value })) };
        expect(thingsToShots(narration, [{ kind: "chart", word: 0, chart }], newId)).toHaveLength(n);
    });

    it("plans a board by rule: a picture per group of sentences of at least 5 words", () => {
        const shots = ruleShots(
            "It rained. The farmers planted wheat again. Then the river rose over the fields.",
            newId,
        );
        expect(shots.map((s) => [s.fromWord, s.visualPrompt])).toEqual([
            [0, "It rained. The farmers planted wheat again."],
            [7, "Then the river rose over the fields."],
        ]);
    });
});

describe("the review of all boards", () => {
    it("drops a picture drawn before unless it opens its board", () => {
        const a = board("a", NARRATION, [
            { fromWord: 0, visualPrompt: "A farmer with wheat", wb: { kind: "picture" } },
        ]);
        const b = board("b", NARRATION, [
            { fromWord: 0, visualPrompt: "wheat with the farmer", wb: { kind: "picture" } },
            { fromWord: 9, visualPrompt: "with farmer, a wheat", wb: { kind: "picture" } },
        ]);
        const [, rb] = reviewBoards([a, b], newId);
        expect(rb!.shots!.filter((s) => s.wb?.kind === "picture").map((s) => s.fromWord)).toEqual([0]);
        expect(promptKey("The Farmer, with wheat!")).toBe(promptKey("wheat with a farmer"));
    });

    it("charts two money values said by year, one bar per year", () => {
        const narration =
            "Sales reached $5 million in 1990 and then $9 million by 2000 across the whole country today.";
        expect(valuesByYear(narration.split(" ")).map((v) => [v.kind, v.year])).toEqual([
            ["money", "1990"],
            ["money", "2000"],
        ]);
        const [r] = reviewBoards(
            [board("c", narration, [{ fromWord: 0, visualPrompt: "shop", wb: { kind: "picture" } }])],
            newId,
        );
        const chart = r!.shots!.find((s) => s.wb?.kind === "chart")!;
        expect(chart.fromWord).toBe(0);
        expect((chart.wb!.chart as { points: unknown[] }).points).toEqual([
            { label: "1990", value: 5e6 },
            { label: "2000", value: 9e6 },
        ]);
    });

    it("writes a figure of 10 or more that nothing shows, and a note in a 9 s gap", () => {
        const words = Array.from({ length: 30 }, (_, i) => `word${i}`);
        words[3] = "120";
        words[4] = "ships";
        const [r] = reviewBoards(
            [board("d", words.join(" "), [{ fromWord: 0, visualPrompt: "sea", wb: { kind: "picture" } }], 400)],
            newId,
        );
        const notes = r!.shots!.filter((s) => s.wb?.kind === "text");
        expect(notes.some((s) => s.fromWord === 3 && String(s.wb!.text).startsWith("120"))).toBe(true);
        // 30 words at 400 ms: 12 s after the note at word 3 → a note 7 words on.
        expect(notes.some((s) => s.fromWord! >= 10)).toBe(true);
    });

    it("gives a board of one picture its first sentence after the opening as a shared note, and pictures share in runs", () => {
        const [r] = reviewBoards(
            [
                board("e", "Farmers came first. They planted wheat by the river.", [
                    { fromWord: 0, visualPrompt: "farm", wb: { kind: "picture" } },
                ]),
            ],
            newId,
        );
        expect(r!.shots!.map((s) => [s.fromWord, s.wb?.kind, s.wb?.text, s.wb?.share])).toEqual([
            [0, "picture", undefined, undefined],
            [3, "text", "They planted wheat by the river", true],
        ]);
        const pics = Array.from({ length: 4 }, (_, i) => ({
            fromWord: i * 7,
            visualPrompt: `p${i}`,
            wb: { kind: "picture" },
        }));
        const [runs] = reviewBoards(
            [board("f", Array.from({ length: 30 }, (_, i) => `w${i}`).join(" "), pics, 250)],
            newId,
        );
        expect(runs!.shots!.filter((s) => s.wb?.kind === "picture").map((s) => !!s.wb?.share)).toEqual([
            false,
            true,
            true,
            false,
        ]);
    });
});

describe("planning all boards", () => {
    function deps(plan: (req: PlanRequest) => Promise<PlanThing[][]>, open = () => true) {
        const log: string[] = [];
        const progress: string[] = [];
        const slept: number[] = [];
        const d: PlanDeps = {
            brief: async () => {
                throw new Error("no key");
            },
            plan,
            sleep: async (ms) => void slept.push(ms),
            log: (m) => void log.push(m),
            progress: (t) => void progress.push(t),
            stillOpen: open,
            newId,
        };
        return { d, log, progress, slept };
    }
    const project = (n: number): Project => {
        const p = newProject({ now: () => 1, random: () => 0.5 });
        p.consistency = false;
        p.scenes = Array.from({ length: n }, (_, i) =>
            board(`b${i}`, `Board ${i} tells of rivers and wheat in spring. Farmers sing.`),
        );
        return p;
    };

    it("sends batches of 6, retries once after 20 s, then plans by rule and sets notes to auto", async () => {
        const sent: number[] = [];
        const { d, log, progress, slept } = deps(async (req) => {
            sent.push(req.boards.length);
            throw new Error("offline");
        });
        const out = await planAllBoards(d, project(8));
        expect(sent).toEqual([6, 6, 2, 2]);
        expect(slept).toEqual([RETRY_MS, RETRY_MS]);
        expect(log).toEqual(["whiteboard brief: no key", "whiteboard plan: offline", "whiteboard plan: offline"]);
        expect(progress).toEqual([
            "Reading your script…",
            "Planning boards 1–6 of 8…",
            "Planning boards 7–8 of 8…",
            "Reviewing the video…",
        ]);
        expect(out!.whiteboardStage).toBe("plan");
        expect(out!.whiteboard?.notes).toBe("auto");
        expect(out!.scenes.every((s) => s.board?.on && s.shots!.length > 0 && s.shots![0]!.fromWord === 0)).toBe(true);
        expect(BATCH).toBe(6);
    });

    it("uses the director's answer and sets notes off when some board was planned", async () => {
        const { d } = deps(async (req) => req.boards.map(() => [{ kind: "picture", word: 0, prompt: "a river" }]));
        const out = await planAllBoards(d, project(2));
        expect(out!.scenes[0]!.shots![0]!.visualPrompt).toBe("a river");
        expect(out!.scenes[0]!.visualPrompt).toBe("a river");
        expect(out!.whiteboard?.notes).toBe("off");
    });

    it("drops the result when the project was left", async () => {
        let open = true;
        const { d } = deps(
            async () => {
                open = false;
                return [];
            },
            () => open,
        );
        expect(await planAllBoards(d, project(2))).toBeNull();
    });
});

describe("board edits", () => {
    const two = "Farmers planted wheat by the river. The water rose every spring and fed the fields.";

    it("splits at the sentence end nearest the middle, clearing audio; one sentence is not split", () => {
        const s = board("s", two, [
            { fromWord: 0, visualPrompt: "farm", wb: { kind: "picture" } },
            { fromWord: 8, visualPrompt: "water", wb: { kind: "picture" } },
        ]);
        const out = splitBoard([s], 0, () => "s2", newId) as Scene[];
        expect(out.map((x) => [x.id, x.narration, x.audio, x.words, ids(x.shots!)])).toEqual([
            ["s", "Farmers planted wheat by the river.", undefined, undefined, [[0, "picture"]]],
            ["s2", "The water rose every spring and fed the fields.", undefined, undefined, [[0, "picture"]]],
        ]);
        expect(canSplit(board("o", "One sentence only here."))).toBe(false);
        expect(splitBoard([board("o", "One sentence only here.")], 0, () => "x", newId)).toBe(ONE_SENTENCE);
    });

    it("merges with the next board, shifting its words; the last board cannot merge", () => {
        const a = board("a", "Farmers planted wheat.", [{ fromWord: 0, visualPrompt: "farm" }]);
        const b = board("b", "The river rose.", [{ fromWord: 0, visualPrompt: "river" }]);
        const [m] = mergeBoards([a, b], 0);
        expect([m!.narration, m!.audio, m!.shots!.map((s) => s.fromWord)]).toEqual([
            "Farmers planted wheat. The river rose.",
            undefined,
            [0, 3],
        ]);
        expect(canMerge([a, b], 1)).toBe(false);
        expect(canMerge([a, b], 0)).toBe(true);
    });

    it("adds, moves, removes and edits things", () => {
        let s = board("a", two, [
            { fromWord: 0, visualPrompt: "farm", wb: { kind: "picture" } },
            { fromWord: 8, visualPrompt: "water", wb: { kind: "picture" } },
        ]);
        s = addThing(s, 3, "Words", newId);
        expect(s.shots![1]!.wb).toEqual({ kind: "text", text: "by the river" });
        s = addThing(s, 3, "Arrow", newId);
        expect(s.shots!.map((x) => x.wb?.kind)).toEqual(["picture", "shape", "picture"]);
        s = moveThing(s, s.shots![1]!.id, 20);
        expect(s.shots![1]!.fromWord).toBe(7);
        expect(moveThing(s, s.shots![0]!.id, 5).shots![0]!.fromWord).toBe(0);
        s = removeThing(s, s.shots![0]!.id);
        expect(s.shots![0]!.fromWord).toBe(0);
        s = editThing(s, s.shots![0]!.id, { kind: "", shape: undefined });
        expect(s.shots![0]!.wb).toBeUndefined();
    });

    // A board of 200 words with a thing on each of its first `n` words.
    const wordy = Array.from({ length: 200 }, (_, k) => `w${k}`).join(" ") + ".";
    const full = (id: string, n: number) =>
        board(
            id,
            wordy,
            Array.from({ length: n }, (_, k) => ({ fromWord: k, wb: { kind: "picture" } })),
        );

    it("stops adding things at the most a board draws, and says so; a thing can still take another's place", () => {
        const s = full("f", LIMITS.boardThings);
        expect(canAddThing(s, 150)).toBe(false);
        expect(addThing(s, 150, "Words", newId)).toBe(s);
        expect(canAddThing(s, 3)).toBe(true);
        expect(addThing(s, 3, "Arrow", newId).shots!.map((x) => x.wb?.kind)[3]).toBe("shape");
        const one = full("g", LIMITS.boardThings - 1);
        expect(addThing(one, 150, "Words", newId).shots).toHaveLength(LIMITS.boardThings);
        expect(BOARD_FULL).toBe("A board holds at most 140 things. Take one off to add another.");
    });

    it("merges two boards only when the merged board draws all their things", () => {
        const pair = [full("a", 100), full("b", 41)];
        expect(mergeRefusal(pair, 0)).toBe(
            "These two boards hold 141 things together, and a board holds at most 140. Take some off to merge them.",
        );
        expect(mergeBoards(pair, 0)).toEqual(pair);
        const fits = [full("a", 100), full("b", 40)];
        expect(mergeRefusal(fits, 0)).toBeUndefined();
        expect(mergeBoards(fits, 0)[0]!.shots).toHaveLength(140);
    });

    it("stops adding points to a drawing order at the most a stored project keeps", () => {
        let wb: Record<string, unknown> = {};
        for (let k = 0; k < 45; k++) wb = { order: orderWithPoint(wb, "first", k / 100, 0.5) };
        expect(drawingOrder(wb).first).toHaveLength(40);
    });
});

describe("a new doodle video", () => {
    const two = "Farmers planted wheat by the river. The water rose every spring and fed the fields.";
    const p = () => {
        const x = newProject({ now: () => 1, random: () => 0.5 });
        return doodleDefaults(x);
    };

    it.each([
        ["...!?", NO_WORDS],
        ["   ", NO_WORDS],
    ])("a script of %j gives %s", (script, error) => {
        expect(
            boardsFromScript({ ...p(), script }, (n, i) => ({ id: `s${i}`, index: i, narration: n, visualPrompt: "" })),
        ).toEqual({ error });
    });

    it("makes a board of each scene, and takes its title from the first seven words", () => {
        const got = boardsFromScript({ ...p(), script: "Rivers feed farms. Farms feed towns." }, (n, i) => ({
            id: `s${i}`,
            index: i,
            narration: n,
            visualPrompt: "",
        }));
        expect("scenes" in got && got.scenes.every((s) => s.board?.on)).toBe(true);
        expect(titleFromScript("One two three four five six seven, eight")).toBe("One two three four five six seven");
        expect(p()).toMatchObject({
            origin: "whiteboard",
            sourceMode: "ai-director",
            imageStyle: "whiteboard-drawing",
            consistency: true,
        });
        expect(p().director.openingHook).toBe(false);
        expect(p().sfx?.enabled).toBe(false);
    });

    it.each([
        [
            1,
            "on board 2",
            "This makes the 1 AI picture on board 2 again with the provider, model and style chosen now. Your own pictures stay as they are.",
        ],
        [
            3,
            "in this video",
            "This makes all 3 AI pictures in this video again with the provider, model and style chosen now. Your own pictures stay as they are.",
        ],
    ])("remake text for %i", (n, where, want) => expect(remakeText(n, where)).toBe(want));

    it("sums the plan", () => {
        const x = p();
        expect(planSummary(x)).toBe("The Director decides what is drawn on every board, on the words that need it.");
        x.scenes = [
            board("a", two, [
                { fromWord: 0, visualPrompt: "farm" },
                { fromWord: 5, visualPrompt: "", wb: { kind: "text", text: "the river" } },
            ]),
        ];
        expect(planSummary(x)).toBe("1 board · 2 things drawn · 1 picture to make");
    });
});

describe("boards drawn", () => {
    const pictured = (id: string) =>
        board(id, NARRATION, [
            { fromWord: 0, visualPrompt: "farm", visual: { kind: "image", source: "ai", path: `/v/${id}.png` } },
        ]);

    it("waits only for the boards that have something to draw", () => {
        const x = newProject({ now: () => 1, random: () => 0.5 });
        x.whiteboard = { sounds: "off" };
        // The last board's last thing was taken off: it has nothing to draw and no clip.
        x.scenes = [pictured("a"), pictured("b"), board("c", "Then nothing more was said.")];
        expect(everyBoardDrawn(x)).toBe(false);
        const drawn = withDrawnRecords(x, { kinds: [BOARD_ROW] });
        expect([...boardDrawnStates(drawn)]).toEqual([
            ["a", true],
            ["b", true],
        ]);
        expect(everyBoardDrawn(drawn)).toBe(true);
        expect(drawn.scenes.map((s) => boardStatus(s, boardDrawnStates(drawn).get(s.id)))).toEqual([
            "Drawn",
            "Drawn",
            "Nothing to draw",
        ]);
        // A board changed since it was drawn holds the Timeline again; a video with nothing to draw has nothing drawn.
        const changed = structuredClone(drawn);
        changed.scenes[1]!.shots![0]!.visual = { kind: "image", source: "ai", path: "/v/flood.png" };
        expect(everyBoardDrawn(changed)).toBe(false);
        expect(everyBoardDrawn({ ...x, scenes: [x.scenes[2]!] })).toBe(false);
    });
});

describe("the Boards stage's footer", () => {
    const drawn = (() => {
        const x = newProject({ now: () => 1, random: () => 0.5 });
        x.id = "this";
        x.whiteboard = { sounds: "off" };
        x.whiteboardStage = "making";
        x.scenes = [
            board("a", NARRATION, [
                { fromWord: 0, visualPrompt: "farm", visual: { kind: "image", source: "ai", path: "/v/a.png" } },
            ]),
        ];
        return withDrawnRecords(x, { kinds: [BOARD_ROW] });
    })();
    const runOf = (fields: Partial<AutoRunState>): AutoRunState => ({
        ...initialRunState(),
        projectId: "this",
        phase: "media",
        lanes: { voice: true, visual: true },
        total: 3,
        visualTotal: 4,
        ...fields,
    });
    const idle = initialRunState();

    it.each([
        // Nothing runs: what is left to do, and Auto fill.
        ["nothing runs", idle, undefined, "Every board is drawn.", "Continue auto fill", false],
        [
            "the run ended",
            runOf({ phase: "done", voiced: 3, visualed: 4 }),
            undefined,
            "Every board is drawn.",
            "Continue auto fill",
            false,
        ],
        // This video's run: what it is doing, and only Stop — even once every board is drawn.
        ["the run voices", runOf({ voiced: 2, visualed: 4 }), undefined, "Voicing the boards: 2 of 3", "Stop", false],
        [
            "the run makes pictures",
            runOf({ voiced: 1, visualed: 1 }),
            undefined,
            "Making pictures: 1 of 4",
            "Stop",
            false,
        ],
        [
            "the run finishes",
            runOf({ voiced: 3, visualed: 4, activity: "drawing clips to the voiced timings: 1 of 2…" }),
            undefined,
            "Drawing clips to the voiced timings: 1 of 2…",
            "Stop",
            false,
        ],
        [
            "the run settles",
            runOf({ voiced: 3, visualed: 4 }),
            undefined,
            "Auto fill is finishing the video…",
            "Stop",
            false,
        ],
        // Another video's run is not this one's to stop; Auto fill waits for it.
        [
            "another video's run",
            runOf({ projectId: "other" }),
            undefined,
            "Every board is drawn.",
            "Continue auto fill",
            true,
        ],
        // A board's own job shows its progress and holds Auto fill back.
        [
            "a board is drawn",
            idle,
            "Drawing board 1: 2 of 5 drawn",
            "Drawing board 1: 2 of 5 drawn",
            "Continue auto fill",
            true,
        ],
    ] as const)("%s", (_, run, status, text, button, disabled) => {
        expect(boardsFooterView(drawn, { allDrawn: everyBoardDrawn(drawn), run, status })).toEqual({
            text,
            button,
            disabled,
        });
    });

    it("says which pictures failed while nothing runs, and what is left otherwise", () => {
        const failure = "A picture on board 1 could not be made.";
        expect(boardsFooterView(drawn, { allDrawn: true, run: idle, failure }).text).toBe(failure);
        const toMake = structuredClone(drawn);
        toMake.whiteboardStage = "plan";
        delete toMake.scenes[0]!.shots![0]!.visual;
        expect(boardsFooterView(toMake, { allDrawn: false, run: idle })).toEqual({
            text: "1 picture to make.",
            button: "Auto fill",
            disabled: false,
        });
        expect(boardsFooterView(drawn, { allDrawn: false, run: idle }).text).toBe(
            "All pictures are in. Auto fill draws every board, or draw them one by one.",
        );
    });
});

describe("planning one board", () => {
    const base = (): Project => {
        const p = newProject({ now: () => 1, random: () => 0.5 });
        p.scenes = [board("a", NARRATION), board("b", "Then the river rose over every field in spring.")];
        return p;
    };
    const depsOf = (plan: PlanDeps["plan"]): PlanDeps => ({
        brief: async () => "",
        plan,
        sleep: async () => undefined,
        log: () => {},
        progress: () => {},
        stillOpen: () => true,
        newId,
    });

    it.each([
        ["a board no longer there", "gone", async () => [], { error: "This board is no longer in the video." }],
        [
            "a director that cannot plan it",
            "a",
            async () => {
                throw new Error("offline");
            },
            { error: "The Director could not plan this board. It has been left as it was." },
        ],
    ] as const)("%s", async (_, id, plan, want) => {
        expect(await planOneBoard(depsOf(plan as PlanDeps["plan"]), base(), id)).toEqual(want);
    });

    it("replaces only that board, with its neighbours as context", async () => {
        const sent: PlanRequest[] = [];
        const out = await planOneBoard(
            depsOf(async (req) => {
                sent.push(req);
                return [[{ kind: "picture", word: 0, prompt: "a rising river" }]];
            }),
            base(),
            "b",
        );
        expect(sent[0]!.boards).toHaveLength(1);
        expect(sent[0]!.before).toBe(NARRATION);
        expect(sent[0]!.brief).toBe("");
        expect("project" in out && out.project.scenes[1]!.shots![0]!.visualPrompt).toBe("a rising river");
        expect("project" in out && out.project.scenes[0]!.shots).toEqual([]);
    });

    it("sends the brief of the whole video, with the characters who come back", async () => {
        const p = base();
        p.consistency = true;
        p.cast = [{ id: "c1", name: "Ada Lind", description: "a farmer in a red coat", images: [] }];
        const scripts: string[] = [];
        const sent: PlanRequest[] = [];
        await planOneBoard(
            {
                ...depsOf(async (req) => {
                    sent.push(req);
                    return [[{ kind: "picture", word: 0, prompt: "a rising river" }]];
                }),
                brief: async (req) => {
                    scripts.push(req.script);
                    return "World of the video: a river valley\nThe one idea: floods feed the fields";
                },
            },
            p,
            "b",
        );
        expect(scripts).toEqual([`${NARRATION}\n\nThen the river rose over every field in spring.`]);
        expect(sent[0]!.brief.split("\n")).toEqual([
            "World of the video: a river valley",
            "The one idea: floods feed the fields",
            castLine(p.cast),
        ]);
    });

    it.each([
        [0, undefined],
        [
            1,
            "Planning board 2 again replaces 1 picture, which will need filling again. Every other board stays as it is.",
        ],
        [
            2,
            "Planning board 2 again replaces 2 pictures, which will need filling again. Every other board stays as it is.",
        ],
    ])("asks first when %i pictures would go", (n, want) => {
        const shots = Array.from({ length: n }, (_, i) => ({
            fromWord: i * 7,
            visual: { kind: "image", source: "ai", path: `${i}.png` },
        }));
        expect(planAgainText(2, board("x", NARRATION, shots))).toBe(want);
    });
});

describe("boards cut from a recording", () => {
    const recording = (transcript: string): Project => {
        const words = timed(transcript, 500, 400);
        const durationMs = words.length * 500 + 500;
        return {
            ...newProject(systemClock),
            id: "rec",
            scriptSource: "voiceover",
            voiceover: { path: "/p/take.wav", label: "take", durationMs, transcript, words },
        };
    };
    const slice = vi.fn(async (req: { cuts: { sceneId: string; startMs: number; endMs: number }[] }) =>
        req.cuts.map((c) => ({ sceneId: c.sceneId, path: `/p/${c.sceneId}.wav`, durationMs: c.endMs - c.startMs })),
    );
    const deps = { slice, progress: () => {}, clock: systemClock };

    it("makes each cut a board with its own take and its words timed within it", async () => {
        const text =
            "Rivers carried water to the first farms and the farmers planted wheat. Every spring the water rose over all the fields again. The mud made the soil rich and the harvest grew bigger.";
        const out = await boardsFromRecording(recording(text), deps);
        if ("error" in out) throw new Error(out.error);
        expect(out.scenes.length).toBeGreaterThan(1);
        const cuts = slice.mock.calls.at(-1)![0].cuts;
        expect(out.scenes.map((s) => s.narration).join(" ")).toBe(text);
        out.scenes.forEach((s, i) => {
            expect(s.board).toEqual({ on: true });
            expect(s.audio).toMatchObject({ path: `/p/${s.id}.wav`, sourceInMs: cuts[i]!.startMs });
            expect(s.words!.map((w) => w.word)).toEqual(s.narration.split(" "));
            expect(s.words![0]!.startMs).toBeGreaterThanOrEqual(0);
            expect(s.words!.at(-1)!.endMs).toBeLessThanOrEqual(s.audio!.durationMs);
        });
    });

    it.each([
        ["a recording with no words", ""],
        ["no recording at all", undefined],
    ])("%s gives the sentence and cuts nothing", async (_, transcript) => {
        slice.mockClear();
        const p = transcript === undefined ? { ...recording("x"), voiceover: undefined } : recording(transcript);
        expect(await boardsFromRecording(p, deps)).toEqual({ error: NO_WORDS });
        expect(slice).not.toHaveBeenCalled();
    });
});
