// The story-bible panel of the Plan stage: what the model read from the script, reading it again, and editing the
// look and the places that every picture set there keeps.

import { useState } from "react";
import { useStore } from "zustand";
import type { StoryBible } from "../../plan/bible/storyBible";
import { appStore } from "../../store/instance";
import { director } from "../../wiring/director";
import { Button, Warning } from "../shell/kit";
import { bibleLine } from "./planModel";

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function BiblePanel({ busy }: { busy: boolean }) {
    const project = useStore(appStore, (s) => s.project);
    const [open, setOpen] = useState(false);
    const [reading, setReading] = useState(false);
    const [error, setError] = useState<string | undefined>();
    if (!project) return null;
    const bible = project.storyBible as StoryBible | undefined;
    const edit = (fn: (b: StoryBible) => StoryBible) => {
        const b = appStore.getState().project?.storyBible as StoryBible | undefined;
        if (b) appStore.getState().patchProject({ storyBible: fn(b) });
    };
    const read = async () => {
        setError(undefined);
        setReading(true);
        try {
            await director.readStoryBible();
        } catch (e) {
            setError(errorText(e));
        } finally {
            setReading(false);
        }
    };
    const field = "w-full rounded-md border border-border bg-surface-2 px-2 py-1 text-sm";
    return (
        <section className="rounded-xl border border-border bg-surface p-4" aria-label="Story Bible" id="bible-panel">
            <div className="flex items-center gap-2">
                <h3 className="font-display font-semibold">Story Bible</h3>
                <Button className="ml-auto" tone="ghost" disabled={busy || reading} onClick={() => void read()}>
                    {reading ? "Reading…" : bible ? "Read again" : "Read the script"}
                </Button>
            </div>
            <p className="mt-1 text-sm text-muted" id="bible-line">
                {bibleLine(project)}
            </p>
            {error && <Warning>{error}</Warning>}
            {bible && (
                <Button tone="ghost" onClick={() => setOpen(!open)} aria-expanded={open}>
                    {open ? "Close" : "Open"}
                </Button>
            )}
            {bible && open && (
                <div className="mt-2 flex flex-col gap-3 text-sm">
                    <label className="flex flex-col gap-1">
                        <span className="text-muted">Logline</span>
                        <textarea
                            className={field}
                            value={bible.logline}
                            onChange={(e) => edit((b) => ({ ...b, logline: e.target.value }))}
                        />
                    </label>
                    {(["palette", "lighting", "texture"] as const).map((k) => (
                        <label key={k} className="flex flex-col gap-1">
                            <span className="text-muted capitalize">{k}</span>
                            <input
                                className={field}
                                value={bible.look?.[k] ?? ""}
                                onChange={(e) => edit((b) => ({ ...b, look: { ...b.look, [k]: e.target.value } }))}
                            />
                        </label>
                    ))}
                    <div>
                        <div className="font-medium">Places</div>
                        <p className="text-xs text-muted">Each description is added to every picture set there.</p>
                        {bible.locations.map((l, i) => (
                            <div key={l.id} className="mt-1 flex flex-col gap-1">
                                <input
                                    aria-label={`Name of ${l.id}`}
                                    className={field}
                                    value={l.name}
                                    onChange={(e) =>
                                        edit((b) => ({
                                            ...b,
                                            locations: b.locations.map((x, j) =>
                                                j === i ? { ...x, name: e.target.value } : x,
                                            ),
                                        }))
                                    }
                                />
                                <textarea
                                    aria-label={`Description of ${l.id}`}
                                    className={field}
                                    value={l.desc}
                                    onChange={(e) =>
                                        edit((b) => ({
                                            ...b,
                                            locations: b.locations.map((x, j) =>
                                                j === i ? { ...x, desc: e.target.value } : x,
                                            ),
                                        }))
                                    }
                                />
                            </div>
                        ))}
                    </div>
                    {bible.characters.length > 0 && (
                        <div>
                            <div className="font-medium">Characters</div>
                            <ul>
                                {bible.characters.map((c) => (
                                    <li key={c.id}>
                                        {c.name}
                                        {c.desc ? ` — ${c.desc}` : ""}
                                    </li>
                                ))}
                            </ul>
                        </div>
                    )}
                    <div>
                        <div className="font-medium">Sequences</div>
                        <p className="text-xs text-muted">Each group of scenes is planned with its own card.</p>
                        <ul>
                            {bible.sequences.map((s) => (
                                <li key={s.from}>
                                    {s.from}–{s.to} {[s.beat, s.where, s.time, s.mood].filter(Boolean).join(" · ")}
                                </li>
                            ))}
                        </ul>
                    </div>
                    {(bible.chapters.length > 0 || bible.hooks.length > 0) && (
                        <div>
                            <div className="font-medium">Outline</div>
                            <ul>
                                {bible.chapters.map((c) => (
                                    <li key={`c${c.from}`}>
                                        Chapter at {c.from}: {c.title}
                                    </li>
                                ))}
                                {bible.hooks.map((h) => (
                                    <li key={`h${h.n}`}>
                                        Hook at {h.n}: “{h.quote}”{h.why ? ` — ${h.why}` : ""}
                                    </li>
                                ))}
                            </ul>
                        </div>
                    )}
                </div>
            )}
        </section>
    );
}
