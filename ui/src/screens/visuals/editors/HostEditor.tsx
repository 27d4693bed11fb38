// The "Talking host" editor of a scene: whether the host is on, which character and where, its gesture and mood
// sentence by sentence, and the switches for every scene. Every change is kept as the user's.

import type { Project, Scene } from "../../../project/document";
import type { Mood, Pose } from "../../../plan/hostPlan";
import { refreshProjectCharacters } from "../../../tables/characters";
import { readOwnCharacters } from "../../../store/ownLists";
import { appStore } from "../../../store/instance";
import { Button, Chip } from "../../shell/kit";
import { Field, INPUT, Select } from "./fields";
import {
    automaticBeats,
    changedOnHostsScreen,
    characterGroups,
    editHost,
    FACES_PICTURE,
    hostOnEveryScene,
    HOST_PLACES,
    hostView,
    MOOD_LABELS,
    POSE_LABELS,
    switchEverywhere,
    withBeat,
    withCharacterCopy,
} from "./hostEditor";

export function HostEditor({ project, scene }: { project: Project; scene: Scene }) {
    const own = readOwnCharacters(appStore.prefs);
    const view = hostView(project, scene);
    const store = appStore.getState();
    const edit = (change: Parameters<typeof editHost>[2]) =>
        store.updateScene(scene.id, editHost(project, scene, change));
    const chooseCharacter = (id: string) => {
        const characters = withCharacterCopy(project, own, id);
        if (characters !== project.characters) store.patchProject({ characters });
        edit({ characterId: id });
    };
    const changed = changedOnHostsScreen(project, own, view.characterId);
    return (
        <div className="flex flex-col gap-3" data-host-editor>
            <label className="flex items-center gap-2 text-sm">
                <input
                    type="checkbox"
                    id="host-on"
                    checked={view.on}
                    onChange={(e) => edit({ on: e.target.checked })}
                />
                Talking host on this scene
            </label>
            <div className="flex flex-wrap items-end gap-2">
                <Field label="Character">
                    <select
                        className={INPUT}
                        aria-label="Character"
                        value={view.characterId}
                        onChange={(e) => chooseCharacter(e.target.value)}
                    >
                        {characterGroups(own).map((g) => (
                            <optgroup key={g.label} label={g.label}>
                                {g.characters.map((c) => (
                                    <option key={c.id} value={c.id}>
                                        {c.name}
                                    </option>
                                ))}
                            </optgroup>
                        ))}
                    </select>
                </Field>
                <Button tone="ghost" onClick={() => store.setView("characters")}>
                    Make one
                </Button>
            </div>
            {changed && (
                <div className="flex flex-wrap items-center gap-2 text-xs text-muted">
                    <span>{changed}</span>
                    <Button
                        tone="ghost"
                        onClick={() =>
                            store.patchProject({
                                characters: refreshProjectCharacters(
                                    project.characters ?? [],
                                    own,
                                ) as Project["characters"],
                            })
                        }
                    >
                        Update this video
                    </Button>
                </div>
            )}
            <Field label="Place" hint={FACES_PICTURE}>
                <div className="flex flex-wrap gap-1.5" role="radiogroup" aria-label="Place">
                    {HOST_PLACES.map(([id, label]) => (
                        <Chip key={id} active={view.place === id} onClick={() => edit({ place: id })}>
                            {label}
                        </Chip>
                    ))}
                </div>
            </Field>
            <div className="flex flex-col gap-2">
                <div className="flex items-center gap-2">
                    <span className="text-xs text-muted">What it does</span>
                    <Button
                        tone="ghost"
                        className="ml-auto"
                        disabled={view.automatic}
                        onClick={() => edit({ beats: automaticBeats(project, scene) })}
                    >
                        Back to automatic
                    </Button>
                </div>
                {view.beats.map((b) => (
                    <div
                        key={b.word}
                        className="grid grid-cols-[minmax(0,1fr)_auto_auto] items-center gap-2"
                        data-host-beat={b.word}
                    >
                        <span className="truncate text-xs" title={b.text}>
                            {b.text}
                        </span>
                        <Select
                            label="Gesture"
                            value={b.pose}
                            options={POSE_LABELS}
                            onChange={(v) => edit({ beats: withBeat(view, b.word, { pose: v as Pose }) })}
                        />
                        <Select
                            label="Mood"
                            value={b.mood}
                            options={MOOD_LABELS}
                            onChange={(v) => edit({ beats: withBeat(view, b.word, { mood: v as Mood }) })}
                        />
                    </div>
                ))}
            </div>
            <div className="flex flex-wrap gap-2">
                <Button id="host-every-scene" onClick={() => store.patchProject(hostOnEveryScene(project, scene))}>
                    Use this host on every scene
                </Button>
                <Button onClick={() => store.patchProject({ scenes: switchEverywhere(project, true) })}>
                    Switch on everywhere
                </Button>
                <Button onClick={() => store.patchProject({ scenes: switchEverywhere(project, false) })}>
                    Switch off everywhere
                </Button>
            </div>
        </div>
    );
}
