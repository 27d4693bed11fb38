// Language on screen: the captions and graphics as spoken, in English letters, or translated.

import { useState } from "react";
import { useStore } from "zustand";
import type { Project } from "../../project/document";
import { screenWordsPending } from "../../plan/screenTextRun";
import { screenTargets, setScreenTextMode, type ScreenTextMode } from "../../project/screenText";
import { appStore } from "../../store/instance";
import { screenTextRunner } from "../../wiring/screenText";
import { Button, cx } from "../shell/kit";

const COVERS =
    " This covers the captions, text cards, headings on pictures, charts, maps, timelines, the opening hook, board notes and text layers. It is done by your language model right after the plan, and the captions once the voice is in. The editor keeps showing the words as written, so you can still fix them.";

export function screenTextFor(
    current: Project["screenText"],
    mode: string,
    target?: string,
): NonNullable<Project["screenText"]> {
    return setScreenTextMode({ screenText: current }, mode as ScreenTextMode, target).screenText!;
}

export function languageNote(mode: string, target: string | undefined): string {
    if (mode === "roman")
        return `The same words are written in English letters, without translating them; English words keep their spelling.${COVERS}`;
    if (mode === "translate")
        return `Captions and graphics are translated into ${target || "English"}. The voice stays as it is.${COVERS}`;
    return "Captions and graphics use the words exactly as they are said, in the narration's own script.";
}

/** "Convert now" of an open project: converts the words still shown as written. */
function ConvertNow({ project }: { project: Project }) {
    const [status, setStatus] = useState<string | undefined>();
    const [error, setError] = useState<string | undefined>();
    const pending = screenWordsPending(project);
    const convert = async () => {
        setError(undefined);
        setStatus("Starting…");
        try {
            const r = await screenTextRunner.convert({
                onProgress: (done, total) => setStatus(`Converting ${Math.min(done + 1, total)} of ${total}`),
            });
            if (r.error) setError(r.error);
        } finally {
            setStatus(undefined);
        }
    };
    return (
        <div className="mt-3 flex flex-col gap-1 text-sm" data-convert-now>
            <div className="flex items-center gap-2">
                <Button disabled={!!status || !pending} onClick={() => void convert()}>
                    {status ?? (pending ? "Convert now" : "All converted")}
                </Button>
                {pending && !status && <span className="text-muted">Some words are still shown as written.</span>}
            </div>
            {error && <p className="text-danger">Could not convert: {error}</p>}
        </div>
    );
}

/** `narrow` drops the card frame for a side column, where the rows wrap. */
export function LanguagePanel({ project, narrow = false }: { project: Project; narrow?: boolean }) {
    const st = project.screenText ?? { mode: "original" };
    const open = useStore(appStore, (s) => s.view === "project" && s.project?.id === project.id);
    const options = screenTargets(st.target);
    const choose = (mode: string, target?: string) =>
        appStore.getState().patchProject({ screenText: screenTextFor(project.screenText, mode, target ?? st.target) });
    return (
        <section className={cx(!narrow && "rounded-xl border border-border bg-surface p-4")} data-panel="language">
            <h3 className="font-medium">Language on screen</h3>
            <div className="mt-2 flex flex-wrap gap-2 text-sm">
                {[
                    ["original", "As spoken"],
                    ["roman", "English letters"],
                    ["translate", "Translate"],
                ].map(([mode, label]) => (
                    <button
                        key={mode}
                        type="button"
                        aria-pressed={st.mode === mode}
                        onClick={() => choose(mode!)}
                        className={cx(
                            "rounded-lg border px-3 py-1",
                            st.mode === mode ? "border-fg" : "border-border text-muted",
                        )}
                    >
                        {label}
                    </button>
                ))}
            </div>
            {st.mode === "translate" && (
                <label className="mt-3 flex flex-wrap items-center gap-2 text-sm">
                    Language to translate into
                    <select
                        value={st.target ?? "English"}
                        onChange={(e) => choose("translate", e.target.value)}
                        className="rounded-lg border border-border bg-surface px-2 py-1"
                    >
                        {options.map((n) => (
                            <option key={n}>{n}</option>
                        ))}
                    </select>
                </label>
            )}
            <p className="mt-3 text-sm text-muted">{languageNote(st.mode, st.target)}</p>
            {open && st.mode !== "original" && <ConvertNow project={project} />}
        </section>
    );
}
