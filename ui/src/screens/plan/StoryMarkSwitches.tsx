// The story-mark switches of the director's settings, shared by the story-marks panel and the director settings:
// chapter titles (with a warning while story continuity is off), time jumps, name tags and re-hooks with how often.
// The warning points at the continuity switch below it: a panel without one of its own shows it under the warning.

import type { Project } from "../../project/document";
import { appStore } from "../../store/instance";
import { cx } from "../shell/kit";
import { RE_HOOK_EVERY } from "../wizard/wizardModel";
import { SWITCHES } from "../style/directorModel";
import { chaptersWarning, STORY_MARK_SWITCHES } from "./marksModel";

const CONTINUITY = SWITCHES.find((s) => s.key === "storyContinuity")!;

export function StoryMarkSwitches({
    project,
    disabled = false,
    continuityBelow = false,
}: {
    project: Project;
    disabled?: boolean;
    /** The panel shows the "Story continuity" switch further down. */
    continuityBelow?: boolean;
}) {
    const d = project.director;
    const set = (fields: Partial<Project["director"]>) =>
        appStore.getState().patchProject({ director: { ...d, ...fields } });
    const warning = chaptersWarning(d);
    return (
        <div className="flex flex-col gap-2 text-sm" data-panel="story-mark-switches">
            {STORY_MARK_SWITCHES.map(([key, label]) => (
                <label key={key} className="flex items-center gap-2">
                    <input
                        type="checkbox"
                        data-switch={key}
                        checked={d[key] === true}
                        disabled={disabled}
                        onChange={(e) => set({ [key]: e.target.checked })}
                    />
                    {label}
                </label>
            ))}
            {d.reHooks === true && <ReHookChoice project={project} disabled={disabled} />}
            {warning && (
                <p className="text-xs text-danger" data-warning="chapters">
                    {warning}
                </p>
            )}
            {warning && !continuityBelow && (
                <label className="flex items-start gap-2">
                    <input
                        type="checkbox"
                        data-switch={CONTINUITY.id}
                        checked={false}
                        disabled={disabled}
                        onChange={(e) => set({ storyContinuity: e.target.checked })}
                        className="mt-1"
                    />
                    <span className="flex flex-col">
                        <span>{CONTINUITY.label}</span>
                        <span className="text-xs text-muted">{CONTINUITY.hint}</span>
                    </span>
                </label>
            )}
        </div>
    );
}

/** How often re-hooks come: once half way, or every minute, 75 s or 90 s. */
export function ReHookChoice({ project, disabled = false }: { project: Project; disabled?: boolean }) {
    const d = project.director;
    const every = d.reHookEverySec ?? 75;
    return (
        <div className="flex flex-wrap gap-2" role="group" aria-label="Re-hooks">
            {RE_HOOK_EVERY.map(([sec, label]) => (
                <button
                    key={sec}
                    type="button"
                    aria-pressed={every === sec}
                    disabled={disabled}
                    onClick={() => appStore.getState().patchProject({ director: { ...d, reHookEverySec: sec } })}
                    className={cx(
                        "rounded-md border px-2 py-0.5",
                        every === sec ? "border-fg bg-surface-2" : "border-border text-muted",
                    )}
                >
                    {label}
                </button>
            ))}
        </div>
    );
}
