// The "YouTube check" dialog: the check of the open project, worked out again on every change and kept in the project
// when it says something new; its chips, the eight items with their one-click fixes, and copying the report.

import { useEffect, useMemo, useRef, useState } from "react";
import type { CheckItem, Project } from "../../project/document";
import { CLIPBOARD_REFUSED, runFix, type CheckDialogDeps } from "../../render/checkFixes";
import {
    CHECK_LEAD,
    checkChanged,
    checkChips,
    creditsText,
    FIX_LABELS,
    LEVEL_LABELS,
    reportText,
    youtubeCheck,
    type FixId,
} from "../../render/youtubeCheck";
import { Button, cx } from "../shell/kit";
import { Modal } from "./Modal";

const COPIED_MS = 2000;

/** Which copy button reads "Copied", for two seconds after it copied. */
export function useCopied(): [string | null, (which: string) => void] {
    const [copied, setCopied] = useState<string | null>(null);
    const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
    useEffect(() => () => clearTimeout(timer.current), []);
    const flash = (which: string) => {
        clearTimeout(timer.current);
        setCopied(which);
        timer.current = setTimeout(() => setCopied(null), COPIED_MS);
    };
    return [copied, flash];
}

export const LEVEL_TONES: Record<CheckItem["level"], string> = {
    good: "border-success/50 text-success",
    look: "border-accent/60 text-accent",
    warn: "border-danger/60 text-danger",
};

export function YoutubeCheckDialog({
    project,
    deps,
    onClose,
}: {
    project: Project;
    deps: CheckDialogDeps;
    onClose: () => void;
}) {
    const check = useMemo(() => youtubeCheck(project, deps.repeats(project), deps.now()), [project, deps]);
    const stored = project.youtubeCheck;
    useEffect(() => {
        if (checkChanged(stored, check.result)) deps.store(check.result);
    }, [stored, check, deps]);
    const [running, setRunning] = useState<FixId | null>(null);
    const [note, setNote] = useState<string | null>(null);
    const [copied, flash] = useCopied();
    const result = check.result;

    const fix = async (id: FixId, item: CheckItem) => {
        if (running) return;
        setRunning(id);
        try {
            const said = await runFix(id, item, creditsText(check.credits), deps.fix);
            if (said !== undefined) setNote(said);
            else if (id === "credits") flash("credits");
        } catch (e) {
            setNote(e instanceof Error ? e.message : String(e));
        } finally {
            setRunning(null);
        }
    };
    const copyReport = async () => {
        try {
            await deps.fix.copy(reportText(project.title, result, deps.when));
            flash("report");
        } catch {
            setNote(CLIPBOARD_REFUSED);
        }
    };

    return (
        <Modal id="youtube-check" heading="YouTube check" sub={CHECK_LEAD} onDismiss={onClose} wide>
            <div className="flex flex-wrap gap-2 text-xs" data-check-chips>
                {checkChips(result).map((chip) => (
                    <span key={chip} className="rounded-full border border-border bg-surface-2 px-2.5 py-0.5">
                        {chip}
                    </span>
                ))}
            </div>
            <ul className="flex min-h-0 shrink flex-col gap-3 overflow-auto text-sm">
                {result.items.map((item) => (
                    <li
                        key={item.id}
                        data-check-item={item.id}
                        data-level={item.level}
                        className="flex flex-col gap-1.5 rounded-xl border border-border p-3"
                    >
                        <div className="flex items-center gap-2">
                            <span className="flex-1 font-medium">{item.title}</span>
                            <span className={cx("rounded-full border px-2 py-0.5 text-xs", LEVEL_TONES[item.level])}>
                                {LEVEL_LABELS[item.level]}
                            </span>
                        </div>
                        <p className="text-muted">{item.summary}</p>
                        {item.details.length > 0 && (
                            <ul className="list-disc pl-5 text-xs">
                                {item.details.map((d) => (
                                    <li key={d}>{d}</li>
                                ))}
                            </ul>
                        )}
                        {item.fixes.length > 0 && (
                            <div className="flex flex-wrap gap-2 pt-1">
                                {(item.fixes as FixId[]).map((id) => (
                                    <Button
                                        key={id}
                                        data-fix={id}
                                        className="px-2.5 py-1 text-xs"
                                        disabled={running !== null}
                                        onClick={() => void fix(id, item)}
                                    >
                                        {running === id && (
                                            <span className="mr-1 inline-block animate-spin" aria-hidden>
                                                ◌
                                            </span>
                                        )}
                                        {id === "credits" && copied === "credits" ? "Copied" : FIX_LABELS[id]}
                                    </Button>
                                ))}
                            </div>
                        )}
                    </li>
                ))}
            </ul>
            <footer className="flex items-center gap-2">
                <p className="min-w-0 flex-1 text-xs text-muted" id="check-note" aria-live="polite">
                    {note ?? "The report is saved with the project."}
                </p>
                <Button id="copy-report" onClick={() => void copyReport()}>
                    {copied === "report" ? "Copied" : "Copy report"}
                </Button>
                <Button id="check-done" tone="primary" onClick={onClose}>
                    Done
                </Button>
            </footer>
        </Modal>
    );
}
