// Language on screen: the captions and graphics as spoken, in English letters, or translated.

import type { Project } from "../../project/document";
import { appStore } from "../../store/instance";
import { LANGUAGES } from "../../tables/languages";
import { cx } from "../shell/kit";

const COVERS =
    " This covers the captions, text cards, headings on pictures, charts, maps, timelines, the opening hook, board notes and text layers. It is done by your language model right after the plan, and the captions once the voice is in. The editor keeps showing the words as written, so you can still fix them.";

export function screenTextFor(
    current: Project["screenText"],
    mode: string,
    target?: string,
): NonNullable<Project["screenText"]> {
    const { target: _old, ...rest } = current ?? { mode: "original" };
    void _old;
    if (mode !== "translate") return { ...rest, mode };
    return { ...rest, mode, target: target?.trim() || "English" };
}

export function languageNote(mode: string, target: string | undefined): string {
    if (mode === "roman")
        return `The same words are written in English letters, without translating them; English words keep their spelling.${COVERS}`;
    if (mode === "translate")
        return `Captions and graphics are translated into ${target || "English"}. The voice stays as it is.${COVERS}`;
    return "Captions and graphics use the words exactly as they are said, in the narration's own script.";
}

/** `narrow` drops the card frame for a side column, where the rows wrap. */
export function LanguagePanel({ project, narrow = false }: { project: Project; narrow?: boolean }) {
    const st = project.screenText ?? { mode: "original" };
    const names = LANGUAGES.map((l) => l.name);
    const options = st.target && !names.includes(st.target) ? [st.target, ...names] : names;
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
        </section>
    );
}
