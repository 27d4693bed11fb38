// The Export MP4 dialog: draws the export flow's state (checking, problems, rendering with progress and cancel,
// done with the finished video, failure and cancel) and passes the buttons on to the flow.

import { useEffect, useRef, useState } from "react";
import { mediaUrl } from "../../bridge/api";
import { opener } from "../../bridge/dialogs";
import type { Project } from "../../project/document";
import {
    clockText,
    easeProgress,
    encoderLine,
    exportHeading,
    ExportFlow,
    exportSubtitle,
    minimizeHint,
    problemsText,
    progressDisplay,
    timeLeftText,
    type ExportDeps,
    type ExportState,
} from "../../render/exportFlow";
import { checkRepeats, copyText } from "../../wiring/checkWiring";
import { Button, cx, Range } from "../shell/kit";
import { ExportChecks } from "./ExportChecks";
import { Modal } from "./Modal";
import {
    CANCELLED_TEXT,
    CANT_PLAY,
    fileNameOf,
    folderOf,
    lengthText,
    stepsShown,
    subtitlesLine,
} from "./timelineModel";

/** The shown progress, eased towards the latest value once per animation frame. */
function useEasedProgress(target: number | null): number | null {
    const [shown, setShown] = useState<number | null>(target);
    const current = useRef<number | null>(target);
    useEffect(() => {
        if (target === null) {
            current.current = null;
            setShown(null);
            return;
        }
        let frame = 0;
        const step = () => {
            const next = easeProgress(current.current ?? 0, target);
            current.current = next;
            setShown(next);
            if (next !== target) frame = requestAnimationFrame(step);
        };
        frame = requestAnimationFrame(step);
        return () => cancelAnimationFrame(frame);
    }, [target]);
    return shown;
}

/** Now, ticking every second while `on`. */
function useTicking(on: boolean, now: () => number): number {
    const [t, setT] = useState(now);
    useEffect(() => {
        if (!on) return;
        const h = setInterval(() => setT(now()), 1000);
        return () => clearInterval(h);
    }, [on, now]);
    return t;
}

const reveal = (path: string) => void opener.revealItemInDir(path).catch(() => undefined);

export function ExportDialog({ project, deps, onClose }: { project: Project; deps: ExportDeps; onClose: () => void }) {
    const [state, setState] = useState<ExportState | null>(null);
    const flow = useRef<ExportFlow | null>(null);
    useEffect(() => {
        // One flow for the dialog's life; its work starts once, when the dialog opens.
        flow.current ??= new ExportFlow(project, deps, setState);
        setState(flow.current.state);
        void flow.current.start();
        // The project is read when the dialog opens; later edits do not restart the export.
        // eslint-disable-next-line react-hooks/exhaustive-deps
    }, []);
    useEffect(() => {
        if (state?.closed) onClose();
    }, [state?.closed, onClose]);
    const s = state ?? flow.current?.state;
    const rendering = s?.phase === "rendering";
    const now = useTicking(rendering && s?.startedAt !== undefined, deps.now);
    const shown = useEasedProgress(s?.progress ?? null);
    const [cantPlay, setCantPlay] = useState(false);
    if (!s || s.closed) return null;
    const f = flow.current!;
    const size = s.steps.length > 0 ? { width: s.width, height: s.height } : undefined;
    const elapsed = s.startedAt !== undefined ? Math.max(0, now - s.startedAt) : 0;
    const display = progressDisplay(shown);
    const close = () => f.close();
    return (
        <Modal
            id="export-dialog"
            eyebrow="Export MP4"
            heading={exportHeading(s.phase, s.problems)}
            sub={exportSubtitle(project.aspectRatio, size, s.fps, s.lengthMs)}
        >
            <div data-phase={s.phase} className="flex flex-col gap-4 text-sm">
                {s.captionsNote && (s.phase === "rendering" || s.phase === "done") && (
                    <p className="rounded-lg bg-surface-2 px-3 py-2 text-xs" id="export-captions-note">
                        {s.captionsNote}
                    </p>
                )}
                {s.phase === "rendering" && (
                    <>
                        {s.steps.length > 0 && (
                            <ol className="flex gap-2 text-xs" aria-label="Steps">
                                {stepsShown(s).map((st) => (
                                    <li
                                        key={st.id}
                                        data-step={st.id}
                                        data-shown={st.shown}
                                        className={cx(
                                            "rounded-full border px-2 py-0.5",
                                            st.shown === "done" && "border-success text-success",
                                            st.shown === "active" && "border-fg font-medium",
                                            st.shown === "todo" && "border-border text-muted",
                                        )}
                                    >
                                        {st.shown === "done" ? "✓ " : ""}
                                        {st.label}
                                    </li>
                                ))}
                            </ol>
                        )}
                        <div>
                            <div id="export-status">{s.status}</div>
                            {s.detail && (
                                <div className="text-xs text-muted" id="export-detail">
                                    {s.detail}
                                </div>
                            )}
                        </div>
                        <div className="flex items-center gap-3">
                            <div className="h-2 flex-1 overflow-hidden rounded-full bg-surface-2">
                                <div
                                    className="h-full rounded-full bg-accent"
                                    style={{ width: `${display.barPercent}%` }}
                                />
                            </div>
                            <span className="w-10 text-right tabular-nums" id="export-percent">
                                {display.text}
                            </span>
                        </div>
                        {s.startedAt !== undefined && (
                            <div className="flex justify-between text-xs text-muted">
                                <span>{clockText(elapsed)} elapsed</span>
                                <span>{timeLeftText(elapsed, s.progress)}</span>
                            </div>
                        )}
                        <div className="text-xs text-muted" id="export-encoder">
                            {encoderLine(s.encoder)}
                            {s.encoderNote && <span> — {s.encoderNote}</span>}
                        </div>
                        {s.startedAt !== undefined && <p className="text-xs text-muted">{minimizeHint(s.lengthMs)}</p>}
                        <footer className="flex justify-end gap-2">
                            {s.cancel === "asking" ? (
                                <>
                                    <Button id="export-keep-going" onClick={() => f.keepGoing()}>
                                        Keep going
                                    </Button>
                                    <Button id="export-cancel" tone="danger" onClick={() => void f.pressCancel()}>
                                        Yes, cancel
                                    </Button>
                                </>
                            ) : (
                                <Button
                                    id="export-cancel"
                                    tone="danger"
                                    disabled={s.cancel === "cancelling" || s.startedAt === undefined}
                                    onClick={() => void f.pressCancel()}
                                >
                                    Cancel
                                </Button>
                            )}
                        </footer>
                    </>
                )}
                {s.phase === "problems" && (
                    <Problems state={s} onExportAnyway={() => void f.exportAnyway()} onClose={close} />
                )}
                {s.phase === "done" && s.outPath && (
                    <>
                        {cantPlay ? (
                            <p className="rounded-lg bg-surface-2 p-4 text-muted" id="export-cant-play">
                                {CANT_PLAY}
                            </p>
                        ) : (
                            <FinishedVideo
                                src={mediaUrl(s.outPath)}
                                lengthMs={s.lengthMs}
                                muted={s.muted}
                                onError={() => setCantPlay(true)}
                            />
                        )}
                        <div>
                            <div className="font-medium" id="export-file">
                                {fileNameOf(s.outPath)}
                            </div>
                            <div className="text-xs text-muted">{folderOf(s.outPath)}</div>
                        </div>
                        {subtitlesLine(s.subtitles) && (
                            <p id="export-subtitles" className={s.subtitles?.saved ? "" : "text-danger"}>
                                {subtitlesLine(s.subtitles)}
                            </p>
                        )}
                        <dl className="grid grid-cols-2 gap-2">
                            <div>
                                <dt className="text-xs text-muted">Video length</dt>
                                <dd>{lengthText(s.lengthMs)}</dd>
                            </div>
                            <div>
                                <dt className="text-xs text-muted">Rendered in</dt>
                                <dd>{clockText(s.renderedMs ?? 0)}</dd>
                            </div>
                        </dl>
                        <div className="text-xs text-muted">{encoderLine(s.encoder)}</div>
                        <ExportChecks project={project} repeats={checkRepeats} copy={copyText} />
                        <footer className="flex justify-end gap-2">
                            <Button onClick={() => reveal(s.outPath!)}>Open folder</Button>
                            <Button id="export-done" tone="primary" onClick={close}>
                                Done
                            </Button>
                        </footer>
                    </>
                )}
                {s.phase === "error" && (
                    <>
                        <p className="whitespace-pre-wrap text-danger" id="export-error">
                            {s.error}
                        </p>
                        <footer className="flex justify-end">
                            <Button id="export-close" onClick={close}>
                                Close
                            </Button>
                        </footer>
                    </>
                )}
                {s.phase === "cancelled" && (
                    <>
                        <p id="export-cancelled">{CANCELLED_TEXT}</p>
                        <footer className="flex justify-end">
                            <Button id="export-close" onClick={close}>
                                Close
                            </Button>
                        </footer>
                    </>
                )}
            </div>
        </Modal>
    );
}

function Problems({
    state,
    onExportAnyway,
    onClose,
}: {
    state: ExportState;
    onExportAnyway: () => void;
    onClose: () => void;
}) {
    const text = problemsText(state.problems);
    return (
        <>
            <p id="problems-lead">{text.lead}</p>
            <ul className="flex flex-col gap-2" id="problems">
                {state.problems.map((p, i) => (
                    <li
                        key={i}
                        data-fatal={p.fatal}
                        className={cx("rounded-lg border p-2", p.fatal ? "border-danger/50" : "border-border")}
                    >
                        <div className="flex gap-2">
                            {p.fatal && <span className="text-danger">✕</span>}
                            <span className="font-medium">{p.origin}</span>
                            <span>{p.problem}</span>
                        </div>
                        {p.path && <div className="break-all text-xs text-muted">{p.path}</div>}
                    </li>
                ))}
            </ul>
            {text.tail && <p>{text.tail}</p>}
            <footer className="flex justify-end gap-2">
                {text.exportAnyway && (
                    <Button id="export-anyway" tone="primary" onClick={onExportAnyway}>
                        Export anyway
                    </Button>
                )}
                <Button id="export-close" onClick={onClose}>
                    Close
                </Button>
            </footer>
        </>
    );
}

/**
 * The finished video with its controls in a row under the picture, so that they never cover the captions burned
 * into its lower part. Its length is the one the export made until the video itself says how long it is.
 */
function FinishedVideo({
    src,
    lengthMs,
    muted,
    onError,
}: {
    src: string;
    lengthMs: number;
    muted: boolean;
    onError: () => void;
}) {
    const video = useRef<HTMLVideoElement>(null);
    const [playing, setPlaying] = useState(false);
    const [at, setAt] = useState(0);
    const [length, setLength] = useState(lengthMs / 1000);
    const clock = (s: number) => `${Math.floor(s / 60)}:${String(Math.floor(s % 60)).padStart(2, "0")}`;
    return (
        <div className="flex flex-col gap-2">
            <video
                id="export-video"
                ref={video}
                src={src}
                autoPlay
                muted={muted}
                onError={onError}
                onPlay={() => setPlaying(true)}
                onPause={() => setPlaying(false)}
                onTimeUpdate={(e) => {
                    setAt(e.currentTarget.currentTime);
                    if (Number.isFinite(e.currentTarget.duration)) setLength(e.currentTarget.duration);
                }}
                onDurationChange={(e) => {
                    if (Number.isFinite(e.currentTarget.duration)) setLength(e.currentTarget.duration);
                }}
                onClick={(e) => void (e.currentTarget.paused ? e.currentTarget.play() : e.currentTarget.pause())}
                className="max-h-72 w-full rounded-lg bg-black"
            />
            <div className="flex items-center gap-3 text-xs text-muted" data-export-controls>
                <Button
                    className="px-2.5"
                    aria-label={playing ? "Pause" : "Play"}
                    onClick={() => {
                        const v = video.current;
                        if (v) void (v.paused ? v.play() : v.pause());
                    }}
                >
                    {playing ? "❚❚" : "▶"}
                </Button>
                <Range
                    aria-label="Position in the video"
                    className="min-w-0 flex-1"
                    min={0}
                    max={Math.max(length, 0.01)}
                    step={0.01}
                    value={Math.min(at, length)}
                    onChange={(e) => {
                        const v = video.current;
                        if (v) v.currentTime = Number(e.target.value);
                    }}
                />
                <span className="tabular-nums">
                    {clock(at)} / {clock(length)}
                </span>
            </div>
        </div>
    );
}
