// The screen text conversion wired to the language model command, the open project in the store and the drawing
// of graphics: the one runner of the application, the step that runs before every export and preview, and the
// director's conversion after the plan.

import { llm, logLine } from "../bridge/api";
import { createScreenTextRunner } from "../plan/screenTextRun";
import { SCREEN_TEXT_WARNING, setScreenTextStep } from "../plan/director/run/finishing";
import { conversionKey, screenTextPending } from "../project/screenText";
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

/** Before an export or preview: the words still shown as written are converted; a failure is only logged. */
export const screenWordsStep: PrepareStep = {
    id: "screen-words",
    run: async (_indices, report) => {
        const p = appStore.getState().project;
        if (!p || !conversionKey(p) || !screenTextPending(p)) return;
        const r = await screenTextRunner.convert({ onProgress: report });
        if (r.error) logLine("warn", `${SCREEN_TEXT_WARNING} ${r.error}`);
    },
};

// The director converts the on-screen words right after the plan; the captions follow once the voice is in.
setScreenTextStep(async (_project, progress) => {
    const r = await screenTextRunner.convert({ captions: false, onProgress: progress });
    if (r.error) throw new Error(r.error);
});
