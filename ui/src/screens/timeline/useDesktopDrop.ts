// Desktop files dragged over the Timeline stage: the window reports where they hover, where they drop and which
// files they are. The lane under the pointer is highlighted (`data-drop-hover`), and the drop goes to that lane.
// File drops the page itself would see (File objects without paths) are ignored.

import { useEffect } from "react";
import { listen } from "../../bridge/api";
import {
    DRAG_DROP,
    DRAG_LEAVE,
    DRAG_OVER,
    dropFiles,
    type DragDropPayload,
    type DragOverPayload,
    type MediaDropDeps,
} from "./mediaDrop";
import { dropTargetAt } from "./mediaDrop";

const HOVER = "data-drop-hover";

function clearHover(): void {
    for (const el of document.querySelectorAll(`[${HOVER}]`)) el.removeAttribute(HOVER);
}

function laneAt(x: number, y: number): Element | null {
    return document.elementFromPoint(x, y)?.closest("[data-drop-lane]") ?? null;
}

export function useDesktopDrop(deps: () => MediaDropDeps): void {
    useEffect(() => {
        const ignoreFiles = (e: DragEvent) => {
            if (e.dataTransfer?.types.includes("Files")) e.preventDefault();
        };
        window.addEventListener("dragover", ignoreFiles);
        window.addEventListener("drop", ignoreFiles);
        const offs = [
            listen<DragOverPayload>(DRAG_OVER, (p) => {
                const lane = p?.position ? laneAt(p.position.x, p.position.y) : null;
                if (lane?.hasAttribute(HOVER)) return;
                clearHover();
                lane?.setAttribute(HOVER, "");
            }),
            listen<unknown>(DRAG_LEAVE, () => clearHover()),
            listen<DragDropPayload>(DRAG_DROP, (p) => {
                clearHover();
                if (!p?.position || !Array.isArray(p.paths)) return;
                const target = dropTargetAt(document, p.position);
                if (target) void dropFiles(deps(), target, p.paths);
            }),
        ];
        return () => {
            window.removeEventListener("dragover", ignoreFiles);
            window.removeEventListener("drop", ignoreFiles);
            for (const off of offs) off();
            clearHover();
        };
    }, [deps]);
}
