// The "Atmosphere" shot editor: none or one of the kinds (those suiting the shot's words and picture dotted, with
// why; those its picture keeps out say why), the strength, the mirror for kinds drawn from one side, and "Automatic".
// The dialog's preview loops the shot with the loop over it.

import { atmosChoices, chooseAtmos, currentAtmos, MIRROR_LABELS, strengthsOf } from "../../plan/editing/atmosEdit";
import type { Project } from "../../project/document";
import { sceneShots } from "../../project/timing";
import type { AtmosStrength } from "../../tables/atmospheres";
import { automaticShotAtmosphere } from "../../wiring/atmospheres";
import { editOpenProject } from "../../wiring/director";
import { Button, Chip } from "../shell/kit";

export function AtmosEditor({ project, sceneId, shotId }: { project: Project; sceneId: string; shotId: string }) {
    const choices = atmosChoices(project, sceneId, shotId);
    const now = currentAtmos(project, sceneId, shotId);
    const scene = project.scenes.find((s) => s.id === sceneId);
    const byUser =
        !!scene && sceneShots(scene, project.sourceMode).some((s) => s.id === shotId && s.atmosBy === "user");
    const choose = (choice: { kind?: string; strength?: AtmosStrength; flip?: boolean }) =>
        editOpenProject(project.id, (p) => chooseAtmos(p, sceneId, shotId, choice));
    const mirror = now ? MIRROR_LABELS[now.kind] : undefined;
    return (
        <div className="flex flex-col gap-3" data-atmos-editor>
            <ul className="flex flex-col gap-1" role="radiogroup" aria-label="Atmosphere">
                <li>
                    <label className="flex items-center gap-2 text-sm">
                        <input
                            type="radio"
                            name="atmos-kind"
                            data-atmos="none"
                            checked={!now}
                            onChange={() => choose({})}
                        />
                        None
                    </label>
                </li>
                {choices.map((c) => (
                    <li key={c.kind}>
                        <label className="flex items-start gap-2 text-sm" title={c.hint}>
                            <input
                                type="radio"
                                name="atmos-kind"
                                className="mt-1"
                                data-atmos={c.kind}
                                checked={now?.kind === c.kind}
                                onChange={() => choose({ kind: c.kind })}
                            />
                            <span className="flex min-w-0 flex-col">
                                <span>
                                    {c.label}
                                    {c.why !== undefined && (
                                        <span className="ml-1.5 text-accent" aria-label="Suits this shot">
                                            •
                                        </span>
                                    )}
                                </span>
                                {c.why && <span className="text-xs text-muted">{c.why}</span>}
                                {c.excluded && <span className="text-xs text-muted">Kept out: {c.excluded}</span>}
                            </span>
                        </label>
                    </li>
                ))}
            </ul>
            {now && (
                <div className="flex flex-wrap items-center gap-2" aria-label="Strength">
                    <span className="text-xs text-muted">Strength</span>
                    {strengthsOf(now.kind).map((s) => (
                        <span key={s.id} data-strength={s.id}>
                            <Chip
                                active={now.strength === s.id}
                                onClick={() => choose({ kind: now.kind, strength: s.id })}
                            >
                                {s.label}
                            </Chip>
                        </span>
                    ))}
                </div>
            )}
            {now && mirror && (
                <div className="flex flex-wrap items-center gap-2" aria-label="Mirror">
                    {mirror.map((label, k) => (
                        <span key={label} data-flip={k === 1 ? "yes" : "no"}>
                            <Chip
                                active={now.flip === (k === 1)}
                                onClick={() => choose({ kind: now.kind, flip: k === 1 })}
                            >
                                {label}
                            </Chip>
                        </span>
                    ))}
                </div>
            )}
            <div className="flex gap-2">
                <Button
                    id="atmos-automatic"
                    disabled={!byUser}
                    onClick={() => void automaticShotAtmosphere(sceneId, shotId)}
                >
                    Automatic
                </Button>
            </div>
        </div>
    );
}
