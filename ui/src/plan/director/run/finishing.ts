// The passes that finish an automatic run once every picture is in, in their order. Each pass sets its own progress
// text, and a failing pass only warns: the video stays playable without what it adds. Passes whose work lives
// elsewhere start as passes that do nothing and are filled in with `setFinishingPass` by the code that owns them.

import type { Project } from "../../../project/document";

export type PassId = "captions" | "clips" | "camera" | "marks" | "atmosphere" | "cuts";

export interface PassContext {
    project(): Project | undefined;
    /** Whether the run is still current; long passes stop when it is not. */
    live(): boolean;
    /** Shows "{label}: {i} of {n}…" as the run's activity. */
    progress(label: string, i: number, n: number): void;
    /** Draws the clips that are missing or out of date, with the given progress label. */
    redraw(label: string): Promise<void>;
}

export interface PassOutcome {
    /** The pass changed shots whose drawn clips must be drawn again. */
    changed?: boolean;
    /** A problem the pass reported without failing. */
    warning?: string;
}

export interface FinishingPass {
    id: PassId;
    /** Whether the pass applies to this project. */
    applies(project: Project): boolean;
    /** The activity shown when the pass starts. */
    activity?: string;
    /** The progress label of the pass (and of its redraw when it changed shots). */
    progress: string;
    /** The warning of a thrown error. */
    failure?: string;
    /** The warning of a reported error. */
    reported?: string;
    /** After the pass: redraw the clips when it changed any shot. */
    redrawAfter: boolean;
    run(ctx: PassContext): Promise<PassOutcome | void>;
}

const otherLanguage = (p: Project): boolean =>
    !!p.screenText && p.screenText.mode !== "off" && p.screenText.mode !== "";
const nothing = async (): Promise<void> => undefined;

const PASSES: FinishingPass[] = [
    {
        id: "captions",
        applies: otherLanguage,
        progress: "putting the captions in the chosen language",
        redrawAfter: false,
        run: nothing,
    },
    {
        id: "clips",
        applies: () => true,
        activity: "drawing the text cards to the voiced timings…",
        progress: "drawing clips to the voiced timings",
        redrawAfter: false,
        run: async (ctx) => ctx.redraw("drawing clips to the voiced timings"),
    },
    {
        id: "camera",
        applies: () => true,
        activity: "looking at the pictures to aim the camera…",
        progress: "looking at the pictures to aim the camera",
        reported: "Some pictures could not be looked at; their shots keep a plain move.",
        failure: "The camera could not be aimed.",
        redrawAfter: false,
        run: nothing,
    },
    {
        id: "marks",
        applies: () => true,
        progress: "drawing words and marks",
        failure: "Words and marks could not be placed; the pictures play without them.",
        redrawAfter: true,
        run: nothing,
    },
    {
        id: "atmosphere",
        applies: () => true,
        progress: "drawing the atmosphere",
        failure: "The atmosphere could not be placed; the pictures play without it.",
        redrawAfter: true,
        run: nothing,
    },
    {
        id: "cuts",
        applies: (p) => p.editing !== "off",
        activity: "cutting like an editor…",
        progress: "drawing the wipes",
        failure: "The editor's cuts could not be planned; the video cuts plainly.",
        redrawAfter: true,
        run: nothing,
    },
];

/** The finishing passes in their order. */
export const finishingPasses = (): readonly FinishingPass[] => PASSES;

/** Puts the work of a pass in place. */
export function setFinishingPass(id: PassId, run: FinishingPass["run"]): void {
    const pass = PASSES.find((p) => p.id === id);
    if (pass) pass.run = run;
}

// ---- on-screen words in another language, before the pictures are filled -------------------------------------

/** Converts the on-screen words (not the captions); reports "{i} of {n}". */
export type ScreenTextStep = (project: Project, progress: (i: number, n: number) => void) => Promise<void>;

let screenTextStep: ScreenTextStep | undefined;

/** Puts the on-screen text conversion in place. */
export function setScreenTextStep(step: ScreenTextStep): void {
    screenTextStep = step;
}

export const SCREEN_TEXT_ACTIVITY = "putting the words on screen in the chosen language…";
export const SCREEN_TEXT_WARNING = "On-screen words could not all be converted; the rest are shown as written.";

/** Runs the conversion when the project shows its words in another language; answers a warning on failure. */
export async function convertScreenText(
    project: Project,
    setActivity: (text: string | undefined) => void,
): Promise<string | undefined> {
    if (!otherLanguage(project) || !screenTextStep) return undefined;
    setActivity(SCREEN_TEXT_ACTIVITY);
    try {
        await screenTextStep(project, (i, n) =>
            setActivity(`putting the words on screen in the chosen language: ${i} of ${n}…`),
        );
        return undefined;
    } catch {
        return SCREEN_TEXT_WARNING;
    } finally {
        setActivity(undefined);
    }
}

/** Runs the passes in order; answers the warnings. A pass that throws warns with its failure text. */
export async function runFinishingPasses(
    passes: readonly FinishingPass[],
    ctx: PassContext,
    setActivity: (text: string | undefined) => void,
): Promise<string[]> {
    const warnings: string[] = [];
    for (const pass of passes) {
        const project = ctx.project();
        if (!project || !ctx.live()) break;
        if (!pass.applies(project)) continue;
        if (pass.activity) setActivity(pass.activity);
        try {
            const out = (await pass.run(ctx)) ?? {};
            if (out.warning) warnings.push(pass.reported ?? out.warning);
            if (out.changed && pass.redrawAfter && ctx.live()) await ctx.redraw(pass.progress);
        } catch {
            if (pass.failure) warnings.push(pass.failure);
        }
    }
    setActivity(undefined);
    return warnings;
}
