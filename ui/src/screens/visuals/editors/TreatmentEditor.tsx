// The "Photo treatment & heading" editor: the kind on the picture, its texts with suggestions, the sketch's look,
// where a pointing label points, the warnings, and drawing it again.

import { useState } from "react";
import type { Project, Scene, Shot } from "../../../project/document";
import { sceneSpans } from "../../../project/shotSpans";
import { treatmentKind, type TreatmentKind } from "../../../plan/treatmentKinds";
import type { Treatment } from "../../../plan/treatments";
import { ARROW_POSITIONS } from "../../../tables/catalog";
import { appStore } from "../../../store/instance";
import { askHeadings, redrawTreatments } from "../../../wiring/shotEditing";
import { Button, cx } from "../../shell/kit";
import { Choice, Field, INPUT } from "./fields";
import {
    chooseTreatment,
    editTreatment,
    headingAsk,
    kindNotes,
    neighbourNarration,
    nextSuggestion,
    NO_TREATMENT,
    readingWarning,
    shotTreatment,
    SKETCH_DEFAULT,
    SKETCH_OPTIONS,
    slotHint,
    storyMarkNote,
    suggestionFields,
    treatmentOnAll,
    treatmentWarnings,
    TREATMENT_CHOICES,
    type Suggestions,
} from "./treatmentEditor";

export function TreatmentEditor({
    project,
    scene,
    shot,
    onError,
}: {
    project: Project;
    scene: Scene;
    shot: Shot;
    onError: (text: string | undefined) => void;
}) {
    const [suggestions, setSuggestions] = useState<Suggestions>({ queue: [], shown: [] });
    const [note, setNote] = useState<string | undefined>();
    const [busy, setBusy] = useState<string | undefined>();
    const span = sceneSpans(project, scene, scene.index, 0).find((s) => s.shot.id === shot.id);
    const words = span?.words ?? [];
    const update = (patch: Partial<Shot>) => appStore.getState().updateShot(scene.id, shot.id, patch);
    const t = shotTreatment(shot);
    const kind = t ? treatmentKind(t.kind) : undefined;
    const choose = (id: string) => {
        setSuggestions({ queue: [], shown: [] });
        setNote(undefined);
        update(chooseTreatment(project, shot, id, words));
    };
    const edit = (fields: Partial<Treatment>) => update(editTreatment(shot, fields));
    const suggest = async (k: TreatmentKind) => {
        setBusy("suggest");
        try {
            const ask = (shown: readonly string[]) => {
                const req = headingAsk(k, scene, words, neighbourNarration(project, scene.id), shown);
                return askHeadings(project, req as unknown as Record<string, unknown>);
            };
            const r = await nextSuggestion(k, scene.narration, words, suggestions, ask);
            setSuggestions(r.state);
            setNote(r.note);
            if (r.choice) edit(suggestionFields(k, r.choice));
        } finally {
            setBusy(undefined);
        }
    };
    const redraw = async (one: boolean) => {
        setBusy(one ? "redraw" : "redraw-all");
        try {
            onError(await redrawTreatments(one ? { sceneId: scene.id, shotId: shot.id } : undefined));
        } finally {
            setBusy(undefined);
        }
    };
    const warnings = t ? [...treatmentWarnings(t, scene.narration)] : [];
    const reading = t && span ? readingWarning(t, span.durationMs) : undefined;
    if (reading) warnings.push(reading);
    const mark = t && storyMarkNote(t);
    const sketch = { ...SKETCH_DEFAULT, ...(typeof t?.sketch === "object" ? t.sketch : {}) };
    return (
        <div className="flex flex-col gap-3" data-treatment-editor>
            <Field label="On the picture">
                <select
                    className={INPUT}
                    aria-label="Treatment"
                    value={t?.kind ?? NO_TREATMENT}
                    onChange={(e) => choose(e.target.value)}
                >
                    <option value={NO_TREATMENT}>None</option>
                    {TREATMENT_CHOICES.map((g) => (
                        <optgroup key={g.group} label={g.group}>
                            {g.kinds.map((k) => (
                                <option key={k.id} value={k.id}>
                                    {k.label}
                                </option>
                            ))}
                        </optgroup>
                    ))}
                </select>
            </Field>
            {kind &&
                kindNotes(kind).map((line) => (
                    <p key={line} className="text-xs text-muted">
                        {line}
                    </p>
                ))}
            {mark && <p className="text-xs text-muted">{mark}</p>}
            {kind?.id === "sketch-reveal" && (
                <div className="grid grid-cols-2 gap-2">
                    {SKETCH_OPTIONS.map((o) => (
                        <Choice
                            key={o.key}
                            label={o.label}
                            value={sketch[o.key]}
                            options={o.values}
                            onChange={(v) => edit({ sketch: { ...sketch, [o.key]: v } })}
                        />
                    ))}
                </div>
            )}
            {kind &&
                t &&
                (["text", "kicker", "sub"] as const).map((slot) => {
                    const s = kind[slot];
                    if (!s) return null;
                    return (
                        <Field key={slot} label={s.label} hint={slotHint(kind, slot)}>
                            <input
                                className={INPUT}
                                aria-label={s.label}
                                data-treatment-slot={slot}
                                value={typeof t[slot] === "string" ? (t[slot] as string) : ""}
                                onChange={(e) => edit({ [slot]: e.target.value })}
                            />
                        </Field>
                    );
                })}
            {kind?.text && (
                <div className="flex flex-wrap items-center gap-2">
                    <Button id="treatment-suggest" disabled={!!busy} onClick={() => void suggest(kind)}>
                        {suggestions.shown.length > 0 ? "Suggest another" : "Suggest"}
                    </Button>
                    {note && (
                        <p className="text-xs text-muted" id="treatment-note">
                            {note}
                        </p>
                    )}
                </div>
            )}
            {kind?.id === "point-label" && t && (
                <Field label="The arrow points to">
                    <div className="grid w-36 grid-cols-3 gap-1" role="radiogroup" aria-label="The arrow points to">
                        {ARROW_POSITIONS.map((p) => (
                            <button
                                type="button"
                                key={p}
                                role="radio"
                                aria-checked={(t.spot ?? "center") === p}
                                aria-label={p}
                                title={p}
                                onClick={() => edit({ spot: p })}
                                className={cx(
                                    "h-8 rounded border",
                                    (t.spot ?? "center") === p ? "border-fg bg-fg" : "border-border bg-surface-2",
                                )}
                            />
                        ))}
                    </div>
                </Field>
            )}
            {warnings.length > 0 && (
                <ul className="flex flex-col gap-1 text-xs text-danger" id="treatment-warnings">
                    {warnings.map((w) => (
                        <li key={w}>{w}</li>
                    ))}
                </ul>
            )}
            <div className="flex flex-wrap gap-2">
                {kind && (
                    <Button
                        id="treatment-on-all"
                        disabled={!!busy}
                        onClick={() => appStore.getState().patchProject({ scenes: treatmentOnAll(project, kind.id) })}
                    >
                        Use on all pictures
                    </Button>
                )}
                {kind && (
                    <Button disabled={!!busy} onClick={() => void redraw(true)}>
                        Redraw
                    </Button>
                )}
                <Button tone="ghost" disabled={!!busy} onClick={() => void redraw(false)}>
                    Redraw all treated pictures
                </Button>
            </div>
        </div>
    );
}
