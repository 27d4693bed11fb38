// The cut inspector's "Sound effect" and "Light effect" sections: Auto, Choose or Off for the shot after the cut,
// the sound playing there (to be heard) and why a light is there or not. The rules live in sound/cutChoice.ts.

import { useRef, type ReactNode } from "react";
import { inWindow, mediaUrl, sfx as sfxCommands } from "../../bridge/api";
import type { Project, Shot } from "../../project/document";
import { readLight, readSfx } from "../../project/settings";
import {
    cueNote,
    lightMode,
    lightModePatch,
    lightNote,
    sfxMode,
    sfxModePatch,
    soundGroups,
    soundPick,
    type CutMode,
} from "../../sound/cutChoice";
import { LIGHT_KINDS, SOUND_LIBRARY } from "../../sound/library";
import { hearVolume } from "../../sound/panels";
import type { Cut } from "../../timeline/captionsAndCuts";
import type { DerivedLanes } from "../../timeline/derivedLanes";
import { Button, Chip } from "../shell/kit";

const MODES: { id: CutMode; label: string }[] = [
    { id: "auto", label: "Auto" },
    { id: "choose", label: "Choose" },
    { id: "off", label: "Off" },
];

function Modes({ value, onPick, name }: { value: CutMode; onPick: (m: CutMode) => void; name: string }) {
    return (
        <div className="flex gap-1" data-cut-modes={name}>
            {MODES.map((m) => (
                <Chip key={m.id} active={value === m.id} onClick={() => onPick(m.id)}>
                    {m.label}
                </Chip>
            ))}
        </div>
    );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
    return (
        <section className="flex flex-col gap-2 border-b border-border pb-3">
            <h3 className="text-xs font-semibold tracking-widest text-muted uppercase">{title}</h3>
            {children}
        </section>
    );
}

export function CutEffectSections({
    project,
    derived,
    cut,
    update,
}: {
    project: Project;
    derived: DerivedLanes;
    cut: Cut;
    update: (fields: Partial<Shot>) => void;
}) {
    const audio = useRef<HTMLAudioElement | null>(null);
    const playing = derived.sounds.find((c) => c.key === cut.key);
    const light = derived.lights.find((l) => l.key === cut.key);
    const mode = sfxMode(cut.shot);
    const lMode = lightMode(cut.shot);
    const hear = async (id: string | undefined) => {
        const sound = SOUND_LIBRARY.find((s) => s.id === id);
        const dir = inWindow() ? await sfxCommands.dir().catch(() => null) : null;
        const a = audio.current;
        if (!sound || !dir || !a) return;
        a.pause();
        a.src = mediaUrl(`${dir.replace(/[\\/]+$/, "")}/${sound.file}`);
        a.volume = hearVolume(readSfx(project).volume);
        a.play().catch(() => undefined);
    };
    return (
        <>
            <Section title="Sound effect">
                <Modes name="sound" value={mode} onPick={(m) => update(sfxModePatch(m, cut, playing, SOUND_LIBRARY))} />
                <p className="text-xs text-muted" data-cut-sound>
                    {playing
                        ? cueNote(playing, SOUND_LIBRARY)
                        : mode === "off"
                          ? "No sound on this cut."
                          : "No sound plays on this cut."}
                </p>
                {mode === "choose" && (
                    <select
                        aria-label="Sound"
                        value={cut.shot.sfxSound ?? ""}
                        onChange={(e) => {
                            const sound = SOUND_LIBRARY.find((s) => s.id === e.target.value);
                            if (sound) update(soundPick(sound));
                        }}
                    >
                        <option value="" disabled>
                            Pick a sound
                        </option>
                        {soundGroups(SOUND_LIBRARY).map((g) => (
                            <optgroup key={g.label} label={g.label}>
                                {g.sounds.map((s) => (
                                    <option key={s.id} value={s.id}>
                                        {s.label}
                                    </option>
                                ))}
                            </optgroup>
                        ))}
                    </select>
                )}
                {playing && (
                    <Button className="self-start" onClick={() => void hear(playing.sound)}>
                        Hear
                    </Button>
                )}
                <audio ref={audio} hidden />
            </Section>
            <Section title="Light effect">
                <Modes name="light" value={lMode} onPick={(m) => update(lightModePatch(m, cut.shot.lightFx))} />
                {lMode === "choose" && (
                    <select
                        aria-label="Light effect"
                        value={cut.shot.lightFx}
                        onChange={(e) => update({ lightFx: e.target.value })}
                    >
                        {LIGHT_KINDS.map((k) => (
                            <option key={k.value} value={k.value}>
                                {k.label}
                            </option>
                        ))}
                    </select>
                )}
                <p className="text-xs text-muted" data-cut-light>
                    {lMode === "off" ? "No light on this cut." : lightNote(cut, light, readLight(project))}
                </p>
            </Section>
        </>
    );
}
