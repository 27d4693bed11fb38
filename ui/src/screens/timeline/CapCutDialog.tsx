// The To CapCut dialog: the confirm step with the media choice, the running export and its answer.

import { useState } from "react";
import { opener } from "../../bridge/dialogs";
import type { Project } from "../../project/document";
import { capcutDoneTexts, runCapCutExport, type CapCutDeps, type CapCutState } from "../../render/capcutExport";
import { Button } from "../shell/kit";
import { Modal } from "./Modal";
import { CAPCUT_TEXTS, capcutSubtitle } from "./timelineModel";

export function CapCutDialog({ project, deps, onClose }: { project: Project; deps: CapCutDeps; onClose: () => void }) {
    const [state, setState] = useState<CapCutState>({ phase: "confirm", copyMedia: false });
    const heading =
        state.phase === "done"
            ? capcutDoneTexts(state.answer).heading
            : state.phase === "error"
              ? "Export failed"
              : "Export to CapCut";
    return (
        <Modal id="capcut-dialog" eyebrow="To CapCut" heading={heading} sub={capcutSubtitle(project)}>
            <div data-phase={state.phase} className="flex flex-col gap-3 text-sm">
                {state.phase === "confirm" && (
                    <>
                        <p>{CAPCUT_TEXTS.what}</p>
                        <p className="text-muted">{CAPCUT_TEXTS.leftOut}</p>
                        <label className="flex items-start gap-2">
                            <input
                                type="checkbox"
                                id="capcut-copy"
                                checked={state.copyMedia}
                                onChange={(e) => setState({ phase: "confirm", copyMedia: e.target.checked })}
                            />
                            <span>{CAPCUT_TEXTS.copyMedia}</span>
                        </label>
                        <p className="rounded-lg border border-danger/40 bg-danger/10 px-3 py-2 text-danger">
                            {CAPCUT_TEXTS.closeFirst}
                        </p>
                        <footer className="flex justify-end gap-2">
                            <Button onClick={onClose}>Cancel</Button>
                            <Button
                                id="capcut-export"
                                tone="primary"
                                onClick={() => void runCapCutExport(project, state.copyMedia, deps, setState)}
                            >
                                Export
                            </Button>
                        </footer>
                    </>
                )}
                {state.phase === "working" && <p id="capcut-status">{state.status}</p>}
                {state.phase === "done" && <CapCutDone answer={state.answer} onClose={onClose} />}
                {state.phase === "error" && (
                    <>
                        <p className="whitespace-pre-wrap text-danger" id="capcut-error">
                            {state.error}
                        </p>
                        <footer className="flex justify-end">
                            <Button onClick={onClose}>Close</Button>
                        </footer>
                    </>
                )}
            </div>
        </Modal>
    );
}

function CapCutDone({
    answer,
    onClose,
}: {
    answer: Extract<CapCutState, { phase: "done" }>["answer"];
    onClose: () => void;
}) {
    const t = capcutDoneTexts(answer);
    return (
        <>
            <div className="break-all text-xs text-muted" id="capcut-folder">
                {answer.folder}
            </div>
            <p>{t.where}</p>
            {t.captions && <p>{t.captions}</p>}
            {answer.notes && answer.notes.length > 0 && (
                <ul className="list-disc pl-5 text-muted">
                    {answer.notes.map((n, i) => (
                        <li key={i}>{n}</li>
                    ))}
                </ul>
            )}
            <footer className="flex justify-end gap-2">
                <Button onClick={() => void opener.revealItemInDir(answer.folder).catch(() => undefined)}>
                    Open folder
                </Button>
                <Button tone="primary" onClick={onClose}>
                    Done
                </Button>
            </footer>
        </>
    );
}
