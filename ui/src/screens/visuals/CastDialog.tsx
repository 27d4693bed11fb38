// The "Cast & style" dialog: the style lock with its reference picture and seed, and the recurring people with their
// photos, looks and portraits. Changes save as they are made.

import { useState } from "react";
import { useStore } from "zustand";
import { visuals } from "../../bridge/api";
import { dialogs } from "../../bridge/dialogs";
import type { StoryBible } from "../../plan/bible/storyBible";
import { newSeed } from "../../plan/director/pictures";
import { appStore } from "../../store/instance";
import { director } from "../../wiring/director";
import { Modal } from "../timeline/Modal";
import { Button, Warning } from "../shell/kit";
import {
    foundText,
    NAME_HINT,
    newMember,
    PICTURE_TYPES,
    portraitsLine,
    styleLockLine,
    styleServiceNote,
    castPhotosNote,
    withoutPhoto,
    withPhoto,
    type Member,
} from "./castModel";
import { useImageModel } from "./imageModel";

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

async function pickPicture(title: string): Promise<string | undefined> {
    const picked = await dialogs.open({ title, filters: [{ name: "Pictures", extensions: PICTURE_TYPES }] });
    return typeof picked === "string" ? picked : undefined;
}

/** Imports a picture as a project reference; removed again when another project was opened meanwhile. */
async function importReference(projectId: string, src: string, name: string): Promise<string | undefined> {
    const answer = await visuals.importReference(projectId, src, name);
    const path = typeof answer === "string" ? answer : String((answer as { path?: string })?.path ?? "");
    if (appStore.getState().project?.id !== projectId) {
        await visuals.removeReference(projectId, path).catch(() => undefined);
        return undefined;
    }
    return path;
}

export function CastDialog({ onClose }: { onClose: () => void }) {
    const project = useStore(appStore, (s) => s.project);
    const model = useImageModel(project?.auto.imageProvider ?? "", project?.auto.imageModel ?? "");
    const [message, setMessage] = useState<string | undefined>();
    const [error, setError] = useState<string | undefined>();
    const [working, setWorking] = useState<string | undefined>();
    const [tag, setTag] = useState<string | undefined>();
    if (!project) return null;
    const cast = (project.cast ?? []) as Member[];
    const setCast = (fn: (c: Member[]) => Member[]) =>
        appStore.getState().patchProject({ cast: fn((appStore.getState().project?.cast ?? []) as Member[]) });
    const lock = project.styleLock ?? { enabled: false };
    const setLock = (fields: Partial<NonNullable<typeof project.styleLock>>) =>
        appStore.getState().patchProject({ styleLock: { ...lock, ...fields } });
    const run = async (what: string, fn: () => Promise<void>) => {
        setError(undefined);
        setWorking(what);
        try {
            await fn();
        } catch (e) {
            setError(errorText(e));
        } finally {
            setWorking(undefined);
        }
    };
    const stylePicture = () =>
        run("style", async () => {
            const src = await pickPicture("Style picture");
            if (!src) return;
            const path = await importReference(project.id, src, "style");
            if (!path) return;
            if (lock.image) await visuals.removeReference(project.id, lock.image).catch(() => undefined);
            setLock({ image: path, enabled: true });
        });
    const findCharacters = () =>
        run("find", async () => {
            const before = cast;
            await director.readStoryBible();
            const now = appStore.getState().project;
            const bible = now?.storyBible as StoryBible | undefined;
            setMessage(foundText(before, (now?.cast ?? []) as Member[], bible?.characters?.length ?? 0));
        });
    const portrait = async (m: Member) => {
        const t = `portraits-${Date.now()}`;
        setTag(t);
        try {
            await director.makeCastPortrait(m.id, t);
        } finally {
            setTag(undefined);
        }
    };
    const generateAll = () =>
        run("all", async () => {
            const todo = withoutPhoto(cast);
            const failed: string[] = [];
            for (const [i, m] of todo.entries()) {
                setMessage(`Generating ${i + 1} of ${todo.length}…`);
                await portrait(m).catch(() => failed.push(m.name));
            }
            setMessage(failed.length ? `Failed: ${failed.join(", ")}` : undefined);
        });
    const addPhoto = (m: Member) =>
        run(m.id, async () => {
            const src = await pickPicture("Photo of the character");
            if (!src) return;
            const path = await importReference(project.id, src, `cast_${m.name.trim() || m.id}`);
            if (path) setCast((c) => c.map((x) => (x.id === m.id ? withPhoto(x, path) : x)));
        });
    const remove = (m: Member) =>
        run(m.id, async () => {
            for (const path of m.images) await visuals.removeReference(project.id, path).catch(() => undefined);
            setCast((c) => c.filter((x) => x.id !== m.id));
        });
    const edit = (id: string, fields: Partial<Member>) =>
        setCast((c) => c.map((x) => (x.id === id ? { ...x, ...fields } : x)));
    const field = "w-full rounded-md border border-border bg-surface-2 px-2 py-1 text-sm";
    const service = styleServiceNote(project, model);
    const photos = castPhotosNote(project, model);
    return (
        <Modal
            id="cast-style"
            eyebrow="Cast & style"
            heading="Cast & style"
            sub="The people who recur in this video and the look every AI image keeps. Changes save as you make them."
        >
            <section className="flex flex-col gap-2 text-sm">
                <label className="flex items-center gap-2 font-medium">
                    <input
                        type="checkbox"
                        checked={lock.enabled}
                        onChange={(e) => setLock({ enabled: e.target.checked })}
                    />
                    Style lock
                </label>
                <p className="text-muted">{styleLockLine(project)}</p>
                {service && <p className="text-muted">{service}</p>}
                <div className="flex gap-2">
                    <Button onClick={() => void stylePicture()} disabled={!!working}>
                        {lock.image ? "Change picture" : "Add picture"}
                    </Button>
                    <label className="flex items-center gap-2">
                        <input
                            type="checkbox"
                            checked={typeof lock.seed === "number"}
                            onChange={(e) => setLock({ seed: e.target.checked ? newSeed(Math.random) : undefined })}
                        />
                        Same seed
                    </label>
                </div>
                <p className="text-xs text-muted">
                    Give every shot the same seed. Helps open models like FLUX.2 Klein hold a look. Not sent to models
                    that refuse one, such as Muse Image and Nano Banana.
                </p>
            </section>
            <section className="flex flex-col gap-2 text-sm">
                <h3 className="font-display font-semibold">Cast</h3>
                <p className="text-muted">{portraitsLine(project)}</p>
                {photos && <p className="text-muted">{photos}</p>}
                {project.skipPortraits === true && (
                    <p className="flex items-center gap-2">
                        Auto-fill is not drawing portraits for this project.
                        <Button
                            tone="ghost"
                            onClick={() => appStore.getState().patchProject({ skipPortraits: undefined })}
                        >
                            Ask me again
                        </Button>
                    </p>
                )}
                <div className="flex flex-wrap gap-2">
                    <Button onClick={() => void findCharacters()} disabled={!!working}>
                        Find characters
                    </Button>
                    {withoutPhoto(cast).length > 0 && (
                        <Button onClick={() => void generateAll()} disabled={!!working}>
                            Generate all ({withoutPhoto(cast).length})
                        </Button>
                    )}
                    <Button onClick={() => setCast((c) => [...c, newMember(c, Date.now())])}>Add character</Button>
                    {tag && (
                        <Button tone="danger" onClick={() => void visuals.cancel(tag).catch(() => undefined)}>
                            Stop
                        </Button>
                    )}
                </div>
                {message && <p role="status">{message}</p>}
                {error && <Warning>{error}</Warning>}
                <ul className="flex flex-col gap-3">
                    {cast.map((m) => (
                        <li
                            key={m.id}
                            className="flex flex-col gap-1 rounded-lg border border-border p-2"
                            data-cast={m.id}
                        >
                            <div className="flex flex-wrap items-center gap-2 text-xs">
                                {m.images.map((p, i) => (
                                    <span key={p} className="rounded bg-surface-2 px-2 py-0.5">
                                        {i === 0 ? "main" : `photo ${i + 1}`}
                                    </span>
                                ))}
                                {m.images.length < 3 && (
                                    <Button tone="ghost" onClick={() => void addPhoto(m)} disabled={!!working}>
                                        Add photo
                                    </Button>
                                )}
                            </div>
                            <input
                                className={field}
                                aria-label="Name"
                                placeholder="Name, as the script says it"
                                value={m.name}
                                onChange={(e) => edit(m.id, { name: e.target.value })}
                            />
                            {!m.name.trim() && <p className="text-xs text-warning">{NAME_HINT}</p>}
                            <input
                                className={field}
                                aria-label="Look"
                                placeholder="Look: age, hair, clothing"
                                value={m.description}
                                onChange={(e) => edit(m.id, { description: e.target.value })}
                            />
                            <div className="flex gap-2">
                                <Button
                                    disabled={!!working || !m.name.trim()}
                                    onClick={() => void run(m.id, () => portrait(m))}
                                >
                                    {m.images.length ? "Regenerate" : "Generate"}
                                </Button>
                                <Button tone="ghost" onClick={() => void remove(m)} disabled={!!working}>
                                    Remove
                                </Button>
                            </div>
                        </li>
                    ))}
                </ul>
            </section>
            <div className="flex justify-end">
                <Button tone="primary" onClick={onClose}>
                    Done
                </Button>
            </div>
        </Modal>
    );
}
