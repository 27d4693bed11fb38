// The screen text conversion wired to the language model command, the open project in the store and the drawing
// of graphics: the one runner of the application, the step that runs before every export and preview, and the
// director's conversion after the plan.

import { llm, logLine } from "../bridge/api";
import { createScreenTextRunner, screenWordsPending } from "../plan/screenTextRun";
import { SCREEN_TEXT_WARNING, setScreenTextStep } from "../plan/director/run/finishing";
import { conversionKey } from "../project/screenText";
import type { PrepareStep } from "../render/prepare";
import { appStore } from "../store/instance";

let redrawGraphic: ((sceneId: string, shotId: string) => Promise<unknown>) | undefined;

/** How a graphic shot is drawn again in its new words (given by the drawn-clip wiring). */
export function setGraphicRedraw(fn: (sceneId: string, shotId: string) => Promise<unknown>): void {
    redrawGraphic = fn;
}

export const screenTextRunner = createScreenTextRunner({
    project: () => appStore.getState().project,
    update: (id, fn) => {
        const p = appStore.getState().project;
        if (p?.id === id) appStore.getState().patchProject({ screenText: fn(p).screenText });
    },
    save: () => appStore.getState().save(),
    convert: (req) => llm.screenText(req),
    redraw: (sceneId, shotId) => (redrawGraphic ? redrawGraphic(sceneId, shotId) : Promise.resolve()),
    log: (line) => logLine("warn", line),
    now: () => Date.now(),
});

/** Converts the open project's words still shown as written; a failure is only logged. */
async function convertPending(report?: (done: number, total: number) => void): Promise<void> {
    const p = appStore.getState().project;
    if (!p || !conversionKey(p) || !screenWordsPending(p)) return;
    const r = await screenTextRunner.convert({ onProgress: report });
    if (r.error) logLine("warn", `${SCREEN_TEXT_WARNING} ${r.error}`);
}

/** Before an export or preview: the words still shown as written are converted. */
export const screenWordsStep: PrepareStep = { id: "screen-words", run: (_indices, report) => convertPending(report) };

/**
 * The conversion as the drawn-clip runner runs it on its own (before a redraw, and when the open project
 * changed): due while words wait for it and no conversion of this project failed in the last minute.
 */
export const screenTextForClips = {
    due: (): boolean => {
        const p = appStore.getState().project;
        return !!p && screenTextRunner.autoConvertDue(p) && screenWordsPending(p);
    },
    convert: () => convertPending(),
};

// The director converts the on-screen words right after the plan; the captions follow once the voice is in.
setScreenTextStep(async (_project, progress) => {
    const r = await screenTextRunner.convert({ captions: false, onProgress: progress });
    if (r.error) throw new Error(r.error);
});
