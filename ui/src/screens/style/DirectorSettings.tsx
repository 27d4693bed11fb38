// The AI Director's settings: its sources, opening hook, photo treatments, headings, story marks, cut rhythm,
// continuity, motion, transitions and the most cuts in one scene.

import { useState, type ReactNode } from "react";
import { paletteOf } from "../../plan/director/shotsFromPlan";
import type { DirectorSettings as Director, Project } from "../../project/document";
import { appStore } from "../../store/instance";
import { cx, Range } from "../shell/kit";
import { StoryMarkSwitches } from "../plan/StoryMarkSwitches";
import { STORY_MARKS_TITLE } from "../plan/marksModel";
import {
    DIRECTOR_SOURCES,
    HEADINGS_TEXT,
    HOOK_ANY_NOTE,
    HOOK_CHOICES,
    HOOK_TEXT,
    maxShots,
    MAX_SHOTS_NOTE,
    PACING_CHOICES,
    sourceLocked,
    SWITCHES,
    tickedLine,
    toggleIn,
    toggleSource,
    TREATMENT_CHOICES,
    TREATMENTS_ANY_NOTE,
    TREATMENTS_TEXT,
    type Labelled,
} from "./directorModel";

function Section({ title, children }: { title: string; children: ReactNode }) {
    return (
        <section className="flex flex-col gap-1.5 border-t border-border pt-3">
            <h4 className="font-medium">{title}</h4>
            {children}
        </section>
    );
}

function Switch({
    label,
    hint,
    checked,
    onChange,
    id,
    disabled,
    title,
}: {
    label: string;
    hint?: string;
    checked: boolean;
    onChange: (on: boolean) => void;
    id: string;
    disabled?: boolean;
    title?: string;
}) {
    return (
        <label className="flex items-start gap-2" title={title}>
            <input
                type="checkbox"
                data-switch={id}
                checked={checked}
                disabled={disabled}
                onChange={(e) => onChange(e.target.checked)}
                className="mt-1"
            />
            <span className="flex flex-col">
                <span>{label}</span>
                {hint && <span className="text-xs text-muted">{hint}</span>}
                {disabled && title && <span className="text-xs text-muted">{title}</span>}
            </span>
        </label>
    );
}

/** A switch with the kinds it may use, shown while it is on. */
function KindsSwitch({
    id,
    label,
    text,
    on,
    choices,
    ticked,
    note,
    what,
    onSwitch,
    onTicked,
}: {
    id: string;
    label: string;
    text: string;
    on: boolean;
    choices: Labelled[];
    ticked: string[] | undefined;
    note: string;
    what: string;
    onSwitch: (on: boolean) => void;
    onTicked: (ids: string[]) => void;
}) {
    const [open, setOpen] = useState(false);
    return (
        <div className="flex flex-col gap-1">
            <Switch id={id} label={label} hint={text} checked={on} onChange={onSwitch} />
            {on && (
                <div className="ml-6 flex flex-col gap-1 text-xs">
                    <button type="button" className="self-start text-muted underline" onClick={() => setOpen(!open)}>
                        {what}: {tickedLine(choices, ticked)}
                    </button>
                    {open && (
                        <>
                            <div className="flex flex-wrap gap-1">
                                {choices.map((c) => (
                                    <label
                                        key={c.id}
                                        title={c.hint}
                                        className="flex items-center gap-1 rounded-md border border-border px-1.5 py-0.5"
                                    >
                                        <input
                                            type="checkbox"
                                            checked={ticked?.includes(c.id) ?? false}
                                            onChange={() => onTicked(toggleIn(choices, ticked, c.id))}
                                        />
                                        {c.label}
                                    </label>
                                ))}
                            </div>
                            <span className="text-muted">{note}</span>
                        </>
                    )}
                </div>
            )}
        </div>
    );
}

/** The settings, in the wizard's Direction step and the Script stage (`narrow`: one column, for its side panel). */
export function DirectorSettings({ project, narrow = false }: { project: Project; narrow?: boolean }) {
    const d = project.director;
    const [refused, setRefused] = useState<string | undefined>();
    const set = (fields: Partial<Director>) => appStore.getState().patchProject({ director: { ...d, ...fields } });
    const palette = paletteOf(project);
    const toggle = (id: string) => {
        const r = toggleSource(project, id);
        setRefused(r.refused);
        if (r.palette) set({ palette: r.palette });
    };
    const shots = maxShots(d);
    return (
        <div className="flex flex-col gap-3 text-sm" data-panel="director-settings">
            <Section title="It may choose from">
                <div className={cx("grid gap-1.5", narrow ? "grid-cols-1" : "grid-cols-2")}>
                    {DIRECTOR_SOURCES.map((s) => {
                        const locked = sourceLocked(project, s.id);
                        return (
                            <label key={s.id} className="flex items-start gap-2" title={locked ?? s.hint}>
                                <input
                                    type="checkbox"
                                    data-source={s.id}
                                    checked={palette.includes(s.id)}
                                    aria-disabled={locked !== undefined}
                                    onChange={() => toggle(s.id)}
                                    className={cx("mt-1", locked && "opacity-60")}
                                />
                                <span className="flex flex-col">
                                    <span>{s.label}</span>
                                    <span className="text-xs text-muted">{s.hint}</span>
                                </span>
                            </label>
                        );
                    })}
                </div>
                {refused && (
                    <p className="text-xs text-danger" role="status" data-refused>
                        {refused}
                    </p>
                )}
            </Section>
            <Section title="Opening hook">
                <KindsSwitch
                    id="openingHook"
                    label="Opening hook"
                    text={HOOK_TEXT}
                    on={d.openingHook}
                    choices={HOOK_CHOICES}
                    ticked={d.hookStyles}
                    note={HOOK_ANY_NOTE}
                    what="Styles"
                    onSwitch={(on) => set({ openingHook: on })}
                    onTicked={(ids) => set({ hookStyles: ids })}
                />
            </Section>
            <Section title="Photo treatments">
                <KindsSwitch
                    id="photoTreatments"
                    label="Photo treatments"
                    text={TREATMENTS_TEXT}
                    on={d.photoTreatments}
                    choices={TREATMENT_CHOICES}
                    ticked={d.treatmentKinds}
                    note={TREATMENTS_ANY_NOTE}
                    what="Treatments"
                    onSwitch={(on) => set({ photoTreatments: on })}
                    onTicked={(ids) => set({ treatmentKinds: ids })}
                />
            </Section>
            <Section title="Headings on pictures">
                <Switch
                    id="pictureHeadings"
                    label="Headings on pictures"
                    hint={HEADINGS_TEXT}
                    checked={d.pictureHeadings === true}
                    onChange={(on) => set({ pictureHeadings: on })}
                />
            </Section>
            <Section title={STORY_MARKS_TITLE}>
                <StoryMarkSwitches project={project} continuityBelow />
            </Section>
            <Section title="Cut rhythm">
                <div
                    className={cx("grid gap-1.5", narrow ? "grid-cols-1" : "grid-cols-2")}
                    role="group"
                    aria-label="Cut rhythm"
                >
                    {PACING_CHOICES.map((p) => (
                        <button
                            key={p.id}
                            type="button"
                            aria-pressed={d.pacing === p.id}
                            data-pacing={p.id}
                            onClick={() => set({ pacing: p.id })}
                            className={cx(
                                "flex flex-col rounded-lg border p-2 text-left",
                                d.pacing === p.id ? "border-fg bg-surface-2" : "border-border",
                            )}
                        >
                            <span className="font-medium">{p.label}</span>
                            <span className="text-xs text-muted">{p.hint}</span>
                        </button>
                    ))}
                </div>
            </Section>
            <Section title="How it cuts">
                {SWITCHES.filter((s) => !s.shown || s.shown(d)).map((s) => (
                    <Switch
                        key={s.id}
                        id={s.id}
                        label={s.label}
                        hint={s.hint}
                        checked={d[s.key] === true}
                        onChange={(on) => set({ [s.key]: on })}
                    />
                ))}
            </Section>
            <Section title="Most cuts in one scene">
                <label className="flex items-center gap-3">
                    <Range
                        min={1}
                        max={6}
                        step={1}
                        value={shots}
                        aria-label="Most cuts in one scene"
                        onChange={(e) => set({ maxShotsPerScene: Number(e.target.value) })}
                        className="flex-1"
                    />
                    <span className="w-6 text-right">{shots}</span>
                </label>
                <p className="text-xs text-muted">{MAX_SHOTS_NOTE}</p>
            </Section>
        </div>
    );
}
