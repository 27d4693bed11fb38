// A card whose words change just before Export MP4 is exported with its new words, whichever drawing gets there
// first: the export's own step, the runner's redraw 900 ms after the edit (the export's step then finds nothing
// to draw), or a redraw of earlier words still under way. The dialog's status is never blank: while the export's
// step waits for a redraw under way, it shows that redraw's count. The runner, its redraw watcher, the export flow
// and the request assembly are the application's own; the native side is a fake whose stored clips remember the
// words painted into their frames, and the page's clock is Vitest's.
import { afterEach, describe, expect, it, vi } from "vitest";
import type { AnyCanvas } from "../draw/canvas";
import { CLIP_KINDS, type ClipKindRow } from "../draw/clips/clipKinds";
import { createClipRunner, REDRAW_DELAY_MS, type RunnerDeps } from "../draw/clips/clipRunner";
import { withRecordWrite } from "../draw/testing/drawnRecords";
import { newProject, type Project, type VisualAsset } from "../project/document";
import { ExportFlow } from "./exportFlow";
import type { RenderRequest } from "./request";

const OLD = "Rivers shape the land";
const BETWEEN = "Rivers shape the hills";
const EDITED = "Rivers carve the valley";

/** A project of one statement card. */
const cardProject = (): Project => ({
    ...newProject({ now: () => 1, random: () => 0.25 }),
    id: "p1",
    scenes: [
        {
            id: "scene_1",
            index: 0,
            narration: "Rivers shape the land.",
            visualPrompt: "",
            durationMs: 2000,
            shots: [
                {
                    id: "shot_1",
                    footage: "motion-graphic",
                    visualPrompt: "",
                    weight: 1,
                    graphicTemplate: "statement",
                    graphicText: OLD,
                },
            ],
        },
    ],
});

/** A held call of the fake native side: open until closed, then waiting until opened again. */
function gate() {
    let held: { promise: Promise<void>; open: () => void } | null = null;
    return {
        close() {
            let open = () => {};
            const promise = new Promise<void>((resolve) => (open = resolve));
            held = { promise, open };
        },
        open() {
            held?.open();
            held = null;
        },
        wait: () => held?.promise ?? Promise.resolve(),
    };
}

type Holds = Record<"frames" | "sweep" | "save", ReturnType<typeof gate>>;

// The card as the application draws it, except that a frame is painted as its words alone.
const KINDS: readonly ClipKindRow[] = CLIP_KINDS.map((row) =>
    row.kind !== "card"
        ? row
        : {
              ...row,
              prepare: async () => ({}),
              paint: (ctx: CanvasRenderingContext2D, spec: unknown) =>
                  ctx.fillText((spec as { text: string }).text, 0, 0),
          },
);

/** The open project, the runner watching it, and a fake native side whose clips remember their painted words. */
function app(holds: Holds) {
    const state = { project: cardProject(), listeners: [] as (() => void)[] };
    const shows = new Map<string, string>();
    const jobs = new Map<string, string>();
    const drawn: string[] = [];
    let painted = "";
    let jobCount = 0;
    const ctx = { fillText: (text: string) => (painted = text) };
    const deps: RunnerDeps = {
        bridge: {
            frame: async (job, _index, bytes) => {
                await holds.frames.wait();
                jobs.set(job, new TextDecoder().decode(bytes));
            },
            finish: async (_projectId, mediaId, job) => {
                const path = `/clips/${mediaId}-${job}.mp4`;
                shows.set(path, jobs.get(job)!);
                drawn.push(jobs.get(job)!);
                return { kind: "video", source: "graphic", path } as VisualAsset;
            },
            discard: async () => undefined,
        },
        openProjectId: () => state.project.id,
        makeCanvas: () => ({
            canvas: { getContext: () => ctx } as unknown as AnyCanvas,
            encode: async () => new TextEncoder().encode(painted).buffer as ArrayBuffer,
        }),
        yieldToPage: async () => undefined,
        now: () => 0,
        newJobId: () => `g${++jobCount}`,
        project: () => state.project,
        writeRecord: (_projectId, write) => change(withRecordWrite(state.project, write)),
        loadFaces: async () => undefined,
        loadPicture: async () => ({ width: 4, height: 3 }) as ImageBitmap,
        warn: (message) => {
            throw new Error(message);
        },
        missingFiles: async () => {
            await holds.sweep.wait();
            return [];
        },
        kinds: KINDS,
    };
    function change(project: Project): void {
        state.project = project;
        for (const listener of state.listeners) listener();
    }
    const runner = createClipRunner(deps);
    runner.watchForRedraw(
        (onChange) => {
            state.listeners.push(onChange);
            return () => {};
        },
        () => false,
    );
    const edit = (words: string) =>
        change({
            ...state.project,
            scenes: state.project.scenes.map((s) => ({
                ...s,
                shots: s.shots?.map((shot) => ({ ...shot, graphicText: words })),
            })),
        });
    // A change that leaves the card as it is (a save's time stamp): the watcher asks for a redraw all the same.
    const touch = () => change({ ...state.project, updatedAt: state.project.updatedAt + 1 });
    const card = () => state.project.scenes[0]!.shots![0]!.cardClip;
    return { state, runner, shows, drawn, edit, touch, card };
}

afterEach(() => vi.useRealTimers());

describe("a card edited just before Export MP4", () => {
    it.each([
        {
            name: "the export's own step draws it; the save dialog is held past the redraw delay",
            held: "save",
            earlier: undefined,
            drawnAfterEdit: [EDITED],
            whileHeld: ["Choosing where to save…", ""],
            counts: ["0 of 1", "1 of 1"],
        },
        {
            name: "the redraw 900 ms after the edit draws it while the export's file sweep waits",
            held: "sweep",
            earlier: undefined,
            drawnAfterEdit: [EDITED],
            whileHeld: ["Drawing text cards…", "1 of 1"],
            counts: ["0 of 1", "1 of 1"],
        },
        {
            name: "the redraw of the edited words is streaming when Export MP4 is pressed; the export waits for it",
            held: "frames",
            earlier: EDITED,
            drawnAfterEdit: [EDITED],
            whileHeld: ["Drawing text cards…", "0 of 1"],
            counts: ["0 of 1", "1 of 1"],
        },
        {
            name: "the same, and the project changed as it streams: the redraw asked again finds nothing to draw",
            held: "frames",
            earlier: EDITED,
            touched: true,
            drawnAfterEdit: [EDITED],
            whileHeld: ["Drawing text cards…", "0 of 1"],
            counts: ["0 of 1", "1 of 1"],
        },
        {
            name: "a redraw of earlier words is streaming when the words change; the export draws them again",
            held: "frames",
            earlier: BETWEEN,
            drawnAfterEdit: [BETWEEN, EDITED],
            whileHeld: ["Drawing text cards…", "0 of 1"],
            counts: ["0 of 1", "1 of 1", "0 of 1", "1 of 1"],
        },
    ] as const)("is exported with its new words, never a blank status: $name", async ({ held, earlier, ...row }) => {
        vi.useFakeTimers();
        const holds: Holds = { frames: gate(), sweep: gate(), save: gate() };
        const a = app(holds);
        await a.runner.drawPendingClips();
        await vi.advanceTimersByTimeAsync(REDRAW_DELAY_MS * 2);
        expect(a.drawn).toEqual([OLD]);
        const before = a.card()!;
        holds[held].close();
        if (earlier) {
            // The redraw of these words is streaming its frames when Export MP4 is pressed.
            a.edit(earlier);
            await vi.advanceTimersByTimeAsync(REDRAW_DELAY_MS);
        }
        if ("touched" in row) {
            a.touch();
            await vi.advanceTimersByTimeAsync(REDRAW_DELAY_MS);
        }

        const rendered: RenderRequest[] = [];
        const stepShown: string[] = [];
        if (earlier !== EDITED) a.edit(EDITED);
        const flow = new ExportFlow(
            a.state.project,
            {
                inWindow: () => true,
                project: () => a.state.project,
                prepare: [{ id: "drawn-clips", run: (indices, report) => a.runner.redrawClips(indices, report) }],
                check: async () => [],
                renderPath: async () => "/library/video.mp4",
                saveDialog: async () => {
                    await holds.save.wait();
                    return "/out/video.mp4";
                },
                renderVideo: async (req) => void rendered.push(structuredClone(req)),
                cancel: async () => undefined,
                onProgress: () => () => {},
                onEncoder: () => () => {},
                saveSubtitles: async () => 0,
                finished: () => {},
                hasFocus: () => true,
                requestAttention: () => {},
                setTaskbar: () => {},
                now: () => 0,
            },
            (s) => s.status === "Drawing text cards…" && s.detail && stepShown.push(s.detail),
        );
        // What the dialog shows as the export starts and at each moment below.
        const seen: (readonly [string, string])[] = [];
        const look = () => flow.state.phase === "rendering" && seen.push([flow.state.status, flow.state.detail]);
        const exported = flow.start();
        look();
        // Well past the redraw delay before anything held is let go.
        for (const open of [() => {}, holds.frames.open, holds.sweep.open, holds.save.open]) {
            open();
            await vi.advanceTimersByTimeAsync(REDRAW_DELAY_MS * 3);
            look();
        }
        await exported;

        expect(flow.state.phase).toBe("done");
        expect(seen[1]).toEqual(row.whileHeld);
        expect(seen.filter(([status]) => status === "")).toEqual([]);
        // The race the row sets up happened: the drawings after the edit, and the counts the dialog showed.
        expect(a.drawn.slice(1)).toEqual(row.drawnAfterEdit);
        expect(stepShown).toEqual(row.counts);
        // What the user gets: the video's card is the clip drawn from the new words, and it is the card's record.
        expect(rendered).toHaveLength(1);
        const shown = rendered[0]!.scenes[0]!;
        expect(shown).toMatchObject({ visualKind: "video", holdLast: true });
        expect(a.shows.get(shown.visualPath!)).toBe(EDITED);
        expect(a.card()!.path).toBe(shown.visualPath);
        expect(a.card()!.path).not.toBe(before.path);
        expect(JSON.parse(a.card()!.key).text).toBe(EDITED);
    });
});
