// The banner of the automatic run inside the project frame: it starts a run the store asked for, and shows the
// run's title, line, lane bars, failures and notes with "Stop", "Review" and "Dismiss".

import { useEffect } from "react";
import { useStore } from "zustand";
import { bannerLine, bannerTitle, failureLines, isBusy } from "../../plan/director/run/runState";
import { appStore } from "../../store/instance";
import { director } from "../../wiring/director";
import { Button } from "../shell/kit";

function Bar({ label, done, total }: { label: string; done: number; total: number }) {
    const pct = total > 0 ? Math.min(100, (done / total) * 100) : 0;
    return (
        <div className="flex items-center gap-2 text-xs" data-lane={label}>
            <span className="w-12 text-muted">{label}</span>
            <div className="h-1.5 w-32 rounded-full bg-surface-2">
                <div className="h-full rounded-full bg-accent" style={{ width: `${pct}%` }} />
            </div>
            <span className="tabular-nums">
                {done}/{total}
            </span>
        </div>
    );
}

export function AutoRunBanner() {
    const pending = useStore(appStore, (s) => s.pendingAuto);
    const projectId = useStore(appStore, (s) => s.project?.id);
    const run = useStore(appStore, (s) => s.autoRun);
    useEffect(() => {
        if (!pending || !projectId) return;
        appStore.getState().clearPendingAuto();
        void director.startAutoRun();
    }, [pending, projectId]);
    if (run.phase === "idle" || run.projectId !== projectId) return null;
    const busy = isBusy(run);
    const failures = failureLines(run);
    return (
        <section
            className="flex flex-col gap-2 border-b border-border bg-surface-2 px-6 py-3"
            id="auto-run-banner"
            data-phase={run.phase}
            aria-live="polite"
        >
            <div className="flex items-center gap-4">
                <div className="min-w-0 flex-1">
                    <div className="font-medium" id="auto-run-title">
                        {bannerTitle(run)}
                    </div>
                    <div className="truncate text-sm text-muted" id="auto-run-line">
                        {bannerLine(run)}
                    </div>
                </div>
                {busy && (
                    <div className="flex flex-col gap-1">
                        {run.lanes.voice && <Bar label="voice" done={run.voiced} total={run.total} />}
                        {run.lanes.visual && run.phase === "media" && (
                            <Bar label="visual" done={run.visualed} total={run.visualTotal} />
                        )}
                    </div>
                )}
                {busy ? (
                    <Button
                        tone="danger"
                        title="Stop now — downloads and images in flight are dropped"
                        onClick={() => director.cancelAutoRun()}
                    >
                        Stop
                    </Button>
                ) : (
                    <div className="flex gap-2">
                        {run.phase === "done" && (
                            <Button tone="primary" onClick={() => appStore.getState().setStage("timeline")}>
                                Review
                            </Button>
                        )}
                        <Button onClick={() => director.resetAutoRun()}>Dismiss</Button>
                    </div>
                )}
            </div>
            {!busy && failures.length > 0 && (
                <ul className="text-sm text-danger" id="auto-run-failures">
                    {failures.map((f) => (
                        <li key={f}>{f}</li>
                    ))}
                </ul>
            )}
            {!busy && run.notes.length > 0 && (
                <ul className="text-xs text-muted" id="auto-run-notes">
                    {run.notes.map((n) => (
                        <li key={n}>{n}</li>
                    ))}
                </ul>
            )}
        </section>
    );
}
