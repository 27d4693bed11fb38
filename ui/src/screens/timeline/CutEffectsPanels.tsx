// The Audio tab's settings for what plays and flashes on cuts: "Sound effects on cuts" with "Hear", "Light effects
// on cuts" and "Punch on cuts". What the choices mean lives in sound/panels.ts.

import { useEffect, useRef, useState } from "react";
import { inWindow, mediaUrl, sfx as sfxCommands } from "../../bridge/api";
import { defaultLight, defaultSfx, type Project } from "../../project/document";
import { cutPunch, readLight, readSfx } from "../../project/settings";
import { DENSITIES, SOUND_LIBRARY } from "../../sound/library";
import {
    hearVolume,
    lightStyleOptions,
    lightStyleText,
    punchAfterSwitch,
    punchFromPercent,
    SFX_STYLE_OPTIONS,
    sfxStyleText,
    soundToHear,
} from "../../sound/panels";
import { appStore } from "../../store/instance";
import { Button, Range } from "../shell/kit";

const patch = (fields: Partial<Project>) => appStore.getState().patchProject(fields);
const pct = (x: number) => `${Math.round(x * 100)}%`;

function Switch({ label, checked, onChange }: { label: string; checked: boolean; onChange: (on: boolean) => void }) {
    return (
        <label className="flex items-center gap-2">
            <input type="checkbox" checked={checked} onChange={(e) => onChange(e.target.checked)} />
            <span className="font-medium">{label}</span>
        </label>
    );
}

function CutsChoice({ value, onChange, name }: { value: string; onChange: (v: string) => void; name: string }) {
    return (
        <div className="flex gap-3 text-xs" role="radiogroup" aria-label={`${name}: which cuts`}>
            {[
                ["all", "Every cut"],
                ["scenes", "Scene changes"],
            ].map(([v, label]) => (
                <label key={v} className="flex items-center gap-1">
                    <input type="radio" name={name} checked={value === v} onChange={() => onChange(v!)} />
                    {label}
                </label>
            ))}
        </div>
    );
}

function Select({
    label,
    value,
    options,
    onChange,
}: {
    label: string;
    value: string;
    options: readonly { value: string; label: string }[];
    onChange: (v: string) => void;
}) {
    return (
        <label className="flex flex-col gap-1">
            <span className="text-xs text-muted">{label}</span>
            <select
                aria-label={label}
                className="rounded-md border border-border bg-surface px-2 py-1"
                value={value}
                onChange={(e) => onChange(e.target.value)}
            >
                {options.map((o) => (
                    <option key={o.value} value={o.value}>
                        {o.label}
                    </option>
                ))}
            </select>
        </label>
    );
}

function SoundPanel({ project }: { project: Project }) {
    const s = readSfx(project);
    const set = (fields: Record<string, unknown>) =>
        patch({ sfx: { ...defaultSfx(), ...project.sfx, ...fields } as Project["sfx"] });
    const [playing, setPlaying] = useState<string | undefined>();
    const [folder, setFolder] = useState<string | null | undefined>();
    const turn = useRef(0);
    const audio = useRef<HTMLAudioElement | null>(null);
    useEffect(() => () => audio.current?.pause(), []);
    const hear = async () => {
        let dir = folder;
        if (dir === undefined) {
            dir = inWindow() ? await sfxCommands.dir().catch(() => null) : null;
            setFolder(dir);
        }
        const sound = soundToHear(s.style || "auto", turn.current++, SOUND_LIBRARY);
        if (!dir || !sound) return;
        const a = audio.current;
        if (!a) return;
        a.pause();
        a.src = mediaUrl(`${dir.replace(/[\\/]+$/, "")}/${sound.file}`);
        a.volume = hearVolume(s.volume);
        a.dataset.sound = sound.id;
        setPlaying(sound.label);
        a.play().catch(() => setPlaying(undefined));
    };
    const density = DENSITIES.find((d) => d.value === (s.density ?? "balanced")) ?? DENSITIES[1]!;
    return (
        <section className="flex flex-col gap-2 text-sm" data-panel="sfx">
            <Switch label="Sound effects on cuts" checked={s.enabled} onChange={(on) => set({ enabled: on })} />
            <p className="text-xs text-muted">Whooshes, risers and hits on transitions</p>
            <CutsChoice name="sfx-cuts" value={s.cuts} onChange={(v) => set({ cuts: v })} />
            <Select
                label="Density"
                value={density.value}
                options={DENSITIES.map((d) => ({ value: d.value, label: `${d.label} — ${d.text}` }))}
                onChange={(v) => set({ density: v })}
            />
            <Select
                label="Style"
                value={s.style || "auto"}
                options={SFX_STYLE_OPTIONS}
                onChange={(v) => set({ style: v })}
            />
            <div className="flex flex-wrap items-center gap-2">
                <Button onClick={() => void hear()} data-hear>
                    Hear
                </Button>
                <audio ref={audio} hidden data-hear-audio onEnded={() => setPlaying(undefined)} />
                <span className="text-xs text-muted" data-hear-status>
                    {folder === null
                        ? "The sound-effect library is missing from this install."
                        : playing
                          ? `Playing: ${playing}`
                          : ""}
                </span>
            </div>
            <p className="text-xs text-muted">{sfxStyleText(s.style || "auto", SOUND_LIBRARY)}</p>
            <label className="flex items-center gap-2">
                <input
                    type="checkbox"
                    checked={(project.sfx as { avoidSpeech?: unknown } | undefined)?.avoidSpeech !== false}
                    onChange={(e) => set({ avoidSpeech: e.target.checked })}
                />
                <span>Keep off the words</span>
            </label>
            <p className="text-xs text-muted">Turns a sound down where it lands on narration</p>
            <label className="flex flex-col gap-1">
                <span>Effects volume</span>
                <span className="flex items-center gap-2">
                    <Range
                        aria-label="Effects volume"
                        min={0}
                        max={100}
                        value={Math.round(s.volume * 100)}
                        onChange={(e) => set({ volume: Number(e.target.value) / 100 })}
                    />
                    <span className="text-xs text-muted">{pct(s.volume)}</span>
                </span>
            </label>
        </section>
    );
}

function LightPanel({ project }: { project: Project }) {
    const l = readLight(project);
    const soundsOn = readSfx(project).enabled;
    const set = (fields: Record<string, unknown>) =>
        patch({ lightFx: { ...defaultLight(), ...project.lightFx, ...fields } as Project["lightFx"] });
    return (
        <section className="flex flex-col gap-2 text-sm" data-panel="light">
            <Switch label="Light effects on cuts" checked={l.enabled} onChange={(on) => set({ enabled: on })} />
            <p className="text-xs text-muted">Leaks, glows and flashes on transitions</p>
            <CutsChoice name="light-cuts" value={l.cuts} onChange={(v) => set({ cuts: v })} />
            <Select
                label="Style"
                value={l.style || "auto"}
                options={lightStyleOptions(soundsOn)}
                onChange={(v) => set({ style: v })}
            />
            <p className="text-xs text-muted">{lightStyleText(l.style || "auto")}</p>
            <label className="flex flex-col gap-1">
                <span>Strength</span>
                <span className="flex items-center gap-2">
                    <Range
                        aria-label="Light strength"
                        min={0}
                        max={100}
                        value={Math.round(l.strength * 100)}
                        onChange={(e) => set({ strength: Number(e.target.value) / 100 })}
                    />
                    <span className="text-xs text-muted">{pct(l.strength)}</span>
                </span>
            </label>
            <p className="text-xs text-muted">
                Drawn in a generated preview and the export — not while scrubbing live.
            </p>
        </section>
    );
}

function PunchPanel({ project }: { project: Project }) {
    const punch = cutPunch(project);
    return (
        <section className="flex flex-col gap-2 text-sm" data-panel="punch">
            <Switch
                label="Punch on cuts"
                checked={punch > 0}
                onChange={(on) => patch({ cutPunch: punchAfterSwitch(on) })}
            />
            <p className="text-xs text-muted">Each new picture lands pushed in and settles</p>
            {punch > 0 && (
                <span className="flex items-center gap-2">
                    <Range
                        aria-label="Punch strength"
                        min={5}
                        max={100}
                        step={5}
                        value={Math.round(punch * 100)}
                        onChange={(e) => patch({ cutPunch: punchFromPercent(Number(e.target.value)) })}
                    />
                    <span className="text-xs text-muted">{pct(punch)}</span>
                </span>
            )}
        </section>
    );
}

export function CutEffectsPanels({ project }: { project: Project }) {
    return (
        <div className="flex flex-col gap-4 border-t border-border pt-3">
            <SoundPanel project={project} />
            <LightPanel project={project} />
            <PunchPanel project={project} />
        </div>
    );
}
