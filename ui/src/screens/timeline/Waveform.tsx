// The waveform of an audio file drawn across a clip (or a lane block): repeated when the clip is longer than the
// file (unless the source plays once), shifted by the clip's trimmed head. A pulsing band stands in for it while the
// file is read; nothing is drawn for files that fail to decode or are too large.

import { useEffect, useRef, useState } from "react";
import { waveformCanvasWidth, waveformCopies, waveformFileMs, type WaveformData } from "../../timeline/waveform";
import { loadWaveform } from "./waveformWindow";

export interface WaveformProps {
    path: string;
    /** Changes when the file behind the path changes. */
    stamp?: string | number;
    /** The length the block stands for. */
    lengthMs: number;
    /** Where in the file the block starts. */
    sourceInMs?: number;
    /** The file's own length; the decoded length when unknown. */
    fileMs?: number;
    /** False for a source that plays once: one copy at the file's scale. */
    repeat?: boolean;
    color?: string;
    className?: string;
}

export function Waveform({
    path,
    stamp,
    lengthMs,
    sourceInMs = 0,
    fileMs,
    repeat = true,
    color,
    className,
}: WaveformProps) {
    const canvas = useRef<HTMLCanvasElement>(null);
    // Undefined while the file is being read; null when it has no waveform to show.
    const [data, setData] = useState<WaveformData | null | undefined>(path.trim() === "" ? null : undefined);
    useEffect(() => {
        let live = true;
        setData(path.trim() === "" ? null : undefined);
        if (path.trim() !== "") void loadWaveform(path, stamp).then((d) => live && setData(d));
        return () => {
            live = false;
        };
    }, [path, stamp]);
    useEffect(() => {
        const c = canvas.current;
        if (!c || !data) return;
        const { peaks } = data;
        const width = waveformCanvasWidth(c.clientWidth, devicePixelRatio);
        const height = Math.max(1, Math.round(c.clientHeight * devicePixelRatio));
        c.width = width;
        c.height = height;
        const g = c.getContext("2d");
        if (!g) return;
        g.clearRect(0, 0, width, height);
        g.fillStyle = color ?? getComputedStyle(c).color;
        const file = waveformFileMs(fileMs, data.fileMs, lengthMs);
        const pxPerMs = width / Math.max(1, lengthMs);
        const mid = height / 2;
        for (const at of waveformCopies(lengthMs, sourceInMs, file, repeat)) {
            const x0 = at * pxPerMs;
            const bucketPx = (file * pxPerMs) / peaks.length;
            peaks.forEach((p, i) => {
                const x = x0 + i * bucketPx;
                if (x + bucketPx < 0 || x > width) return;
                const h = Math.max(1, p * (height - 2));
                g.fillRect(x, mid - h / 2, Math.max(1, bucketPx - 0.25), h);
            });
        }
    }, [data, lengthMs, sourceInMs, fileMs, repeat, color]);
    return (
        <>
            <canvas
                ref={canvas}
                className={className ?? "pointer-events-none absolute inset-0 h-full w-full"}
                data-waveform={data ? "drawn" : "none"}
                aria-hidden
            />
            {/* While the file is read, a pulsing band where its waveform will be: the sound is on its way. */}
            {data === undefined && (
                <span
                    className="pointer-events-none absolute inset-x-1 top-1/2 h-1/3 -translate-y-1/2 animate-pulse rounded bg-accent/20"
                    data-waveform="making"
                    aria-hidden
                />
            )}
        </>
    );
}
