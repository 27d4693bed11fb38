// The timeline's preview render wired to the native commands, the window's events, the drawn-clip runner and the
// open project.

import { events, inWindow, render } from "../bridge/api";
import type { PreviewRenderDeps } from "../render/previewRender";
import { appStore } from "../store/instance";
import { prepareSteps } from "./drawnClips";

export function windowPreviewDeps(): PreviewRenderDeps {
    return {
        inWindow,
        project: () => appStore.getState().project ?? null,
        scratchMp4: () => render.scratchMp4(),
        prepare: prepareSteps,
        renderVideo: (req) => render.video(req),
        cancel: () => render.cancel(),
        onProgress: (fn) => events.renderProgress(fn),
    };
}
