// A board drawn live by the engine on a canvas: prepared once for its inputs, then painted at the
// time the caller gives (a looping clock, or a scrubbed position).
import { useEffect, useMemo, useRef, useState } from "react";
import type { BoardInputs, PreparedBoard } from "../../draw/board/boardTypes";
import { context2d, makeCanvas } from "../../draw/canvas";
import { drawBoardFrame } from "../../draw/board/drawBoardFrame";
import { loadHandFaces } from "../../draw/board/handFaces";
import { prepareBoard } from "../../draw/board/prepareBoard";
import { loadPicture } from "../../draw/clips/loadPicture";
import { assetUrl, visuals } from "../../bridge/api";

/** Pictures of the board; a picture of a video is its frame at the element's time. */
const pictureLoader = (w: number, h: number) => (path: string, frameMs?: number) =>
    loadPicture(
        {
            url: assetUrl,
            fetch: (url) => fetch(url),
            wait: (ms) => new Promise((r) => setTimeout(r, ms)),
            videoFrame: (video, atMs) => visuals.videoFrame(video, atMs) as Promise<string>,
        },
        path,
        w,
        h,
        frameMs,
    );

export function BoardPreview({ inputs, t, label }: { inputs: BoardInputs; t: number; label: string }) {
    const canvas = useRef<HTMLCanvasElement>(null);
    const [board, setBoard] = useState<PreparedBoard | undefined>();
    const [failed, setFailed] = useState<string | undefined>();
    // The board is prepared again only when its inputs change in content, not on every new time.
    const key = useMemo(() => JSON.stringify(inputs), [inputs]);
    useEffect(() => {
        let live = true;
        setBoard(undefined);
        setFailed(undefined);
        const parsed = JSON.parse(key) as BoardInputs;
        loadHandFaces()
            .then(() => prepareBoard(parsed, { loadPicture: pictureLoader(parsed.w, parsed.h) }))
            .then((b) => live && setBoard(b))
            .catch((e: unknown) => live && setFailed(e instanceof Error ? e.message : String(e)));
        return () => {
            live = false;
        };
    }, [key]);
    // The frame is drawn on a canvas of the processor's and shown in one copy: the page's canvas may be kept by
    // the graphics pipeline, which would take in every item's canvas afresh each frame and keep what it took in.
    const frame = useMemo(() => makeCanvas(inputs.w, inputs.h), [inputs.w, inputs.h]);
    useEffect(() => {
        if (!board || !canvas.current) return;
        drawBoardFrame(frame, board, t);
        context2d(canvas.current).drawImage(frame, 0, 0);
    }, [board, frame, t]);
    return (
        <div className="relative overflow-hidden rounded-xl border border-border bg-surface-2">
            <canvas
                ref={canvas}
                width={inputs.w}
                height={inputs.h}
                aria-label={label}
                data-board-ready={board ? "yes" : "no"}
                className="block h-auto w-full"
            />
            {failed && <p className="p-2 text-sm text-danger">{failed}</p>}
        </div>
    );
}

/** Seconds since mounting, looping every `loopS`. */
export function useLoop(loopS: number): number {
    const [t, setT] = useState(0);
    useEffect(() => {
        const start = performance.now();
        let frame = 0;
        const tick = () => {
            setT(((performance.now() - start) / 1000) % loopS);
            frame = requestAnimationFrame(tick);
        };
        frame = requestAnimationFrame(tick);
        return () => cancelAnimationFrame(frame);
    }, [loopS]);
    return t;
}
