// "Background music": a built-in track or the user's own file, its volume, ducking under the voice and the
// loudness switch.

import { useEffect, useState } from "react";
import { inWindow, music } from "../../bridge/api";
import { dialogs } from "../../bridge/dialogs";
import type { Project } from "../../project/document";
import { appStore } from "../../store/instance";
import { Button, cx, Range, Warning } from "../shell/kit";
import { MUSIC_EXTENSIONS, musicFileName } from "./voiceModel";
import { DESKTOP_ONLY } from "./voicing";

interface Track {
    id: string;
    title: string;
    path: string;
}

function trackList(answer: unknown): Track[] {
    if (!Array.isArray(answer)) return [];
    return answer.flatMap((x) => {
        const r = x as Partial<Record<keyof Track, unknown>>;
        return typeof r.path === "string" && typeof r.title === "string"
            ? [{ id: typeof r.id === "string" ? r.id : r.path, title: r.title, path: r.path }]
            : [];
    });
}

type Music = Project["music"];

function patchMusic(fields: Partial<Music>): void {
    const p = appStore.getState().project;
    if (p) appStore.getState().patchProject({ music: { ...p.music, ...fields } });
}

/** `narrow` lays the panel out for a side column: each slider's label above it. */
export function MusicPanel({ project, narrow = false }: { project: Project; narrow?: boolean }) {
    const [tracks, setTracks] = useState<Track[]>([]);
    const [error, setError] = useState<string | undefined>();
    useEffect(() => {
        if (!inWindow()) return;
        let live = true;
        music
            .list()
            .then((a) => live && setTracks(trackList(a)))
            .catch(() => undefined);
        return () => {
            live = false;
        };
    }, []);
    const m = project.music;
    const builtIn = tracks.find((t) => t.path === m.path);
    const chooseFile = async () => {
        setError(undefined);
        if (!inWindow()) return setError(DESKTOP_ONLY);
        try {
            const picked = await dialogs.open({
                title: "Choose a music file",
                filters: [{ name: "Audio", extensions: MUSIC_EXTENSIONS }],
            });
            if (typeof picked !== "string") return;
            const path = (await music.allowFile(picked)) as string;
            patchMusic({ enabled: true, path, name: musicFileName(path) });
        } catch (e) {
            setError(e instanceof Error ? e.message : String(e));
        }
    };
    const pct = (x: number) => `${Math.round(x * 100)}%`;
    const label = narrow ? "w-full" : "w-36";
    return (
        <section className="flex flex-col gap-3 text-sm" data-panel="music">
            <label className="flex items-center gap-2">
                <input
                    type="checkbox"
                    checked={m.enabled}
                    onChange={(e) => patchMusic({ enabled: e.target.checked })}
                />
                <span className="font-medium">Background music</span>
            </label>
            <p className="text-xs text-muted">A bed under the narration, for the whole video</p>
            {tracks.length > 0 && (
                <div className="flex flex-wrap gap-2">
                    {tracks.map((t) => (
                        <button
                            key={t.id}
                            type="button"
                            aria-pressed={m.path === t.path}
                            onClick={() => patchMusic({ enabled: true, path: t.path, name: t.title })}
                            className={cx(
                                "rounded-md border px-2 py-1 text-xs",
                                m.path === t.path ? "border-fg" : "border-border text-muted",
                            )}
                        >
                            {t.title}
                        </button>
                    ))}
                </div>
            )}
            <div className="flex flex-wrap items-center gap-3">
                <Button onClick={() => void chooseFile()}>{m.path ? "Change file…" : "Choose file…"}</Button>
                <span className="text-xs text-muted" id="music-name">
                    {m.path
                        ? builtIn
                            ? `Track: ${builtIn.title}`
                            : `File: ${m.name}`
                        : "Pick a track or your own file."}
                </span>
            </div>
            <label className="flex flex-wrap items-center gap-3">
                <span className={label}>Music volume</span>
                <Range
                    aria-label="Music volume"
                    min={0}
                    max={100}
                    value={Math.round(m.volume * 100)}
                    onChange={(e) => patchMusic({ volume: Number(e.target.value) / 100 })}
                />
                <span className="text-xs text-muted">{pct(m.volume)}</span>
            </label>
            <label className="flex flex-wrap items-center gap-3">
                <span className={label}>Duck under voice</span>
                <Range
                    aria-label="Duck under voice"
                    min={0}
                    max={100}
                    step={5}
                    value={Math.round(m.duck * 100)}
                    onChange={(e) => patchMusic({ duck: Number(e.target.value) / 100 })}
                />
                <span className="text-xs text-muted">{pct(m.duck)}</span>
            </label>
            <p className="text-xs text-muted">
                The music dips while the voice speaks and comes back in the pauses. Volume above is its level in the
                pauses.
            </p>
            <label className="flex items-center gap-2">
                <input
                    type="checkbox"
                    checked={project.loudness !== false}
                    onChange={(e) => appStore.getState().patchProject({ loudness: e.target.checked })}
                />
                Level for YouTube &amp; TikTok
            </label>
            <p className="text-xs text-muted">Sets the finished mix to −14 LUFS, the loudness platforms play at</p>
            {error && <Warning>{error}</Warning>}
        </section>
    );
}
