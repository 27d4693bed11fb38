// The "Cast & style" dialog: the style lock with its reference picture and seed, and the recurring people with their
// photos, looks and portraits. Changes save as they are made.

import { useEffect, useRef, useState } from "react";
import { useStore } from "zustand";
import { visuals } from "../../bridge/api";
import { dialogs } from "../../bridge/dialogs";
import type { StoryBible } from "../../plan/bible/storyBible";
import { newSeed } from "../../plan/director/pictures";
import { drawPortraits, generatingText, portraitsTag } from "../../plan/director/portraitsFirst";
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
import { ShotPicture } from "./ShotPicture";

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

async function pickPicture(title: string): Promise<string | undefined> {
    const picked = await dialogs.open({ title, filters: [{ name: "Pictures", extensions: PICTURE_TYPES }] });
    return typeof picked === "string" ? picked : undefined;
}

/** A reference picture as the shot picture shows one. */
const picture = (path: string) => ({ footage: "ai-image", visual: { kind: "image", source: "upload", path } });

/** A member's photos, big, one at a time: ← and → step through them, Esc closes. */
function PhotoPreview({
    name,
    photos,
    start,
    onClose,
}: {
    name: string;
    photos: readonly string[];
    start: number;
    onClose: () => void;
}) {
    const [index, setIndex] = useState(start);
    const last = photos.length - 1;
    useEffect(() => {
        const key = (e: KeyboardEvent) => {
            if (e.key === "Escape") {
                e.stopPropagation();
                onClose();
            } else if (e.key === "ArrowRight") setIndex((k) => Math.min(last, k + 1));
            else if (e.key === "ArrowLeft") setIndex((k) => Math.max(0, k - 1));
        };
        window.addEventListener("keydown", key, true);
        return () => window.removeEventListener("keydown", key, true);
    }, [last, onClose]);
    const at = Math.min(index, last);
    return (
        <div
            className="fixed inset-0 z-[60] flex items-center justify-center bg-black/80 p-6"
            role="presentation"
            onClick={(e) => e.target === e.currentTarget && onClose()}
        >
            <div role="dialog" aria-label={`Photos of ${name}`} id="cast-photo" className="flex flex-col gap-3">
                <ShotPicture shot={picture(photos[at]!)} full className="max-h-[70vh] w-[min(640px,80vw)] rounded-lg" />
                <div className="flex items-center gap-3 text-sm">
                    <Button aria-label="Previous photo" disabled={at === 0} onClick={() => setIndex(at - 1)}>
                        ←
                    </Button>
                    <span className="flex-1 text-center text-white" data-photo-line>
                        {name} · {at === 0 ? "main" : `photo ${at + 1}`} · {at + 1} of {photos.length}
                    </span>
                    <Button aria-label="Next photo" disabled={at === last} onClick={() => setIndex(at + 1)}>
                        →
                    </Button>
                    <Button onClick={onClose}>Close</Button>
                </div>
            </div>
        </div>
    );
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
    const [preview, setPreview] = useState<{ member: string; at: number } | undefined>();
    const stopped = useRef(false);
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
    // One job tag for a round of portraits, so that "Stop" ends the portrait under way and starts no other.
    const portraits = async (members: readonly Member[], progress: (i: number, n: number) => void) => {
        const round = portraitsTag(Date.now());
        stopped.current = false;
        setTag(round);
        try {
            return await drawPortraits(
                members,
                (m) => director.makeCastPortrait(m.id, round),
                progress,
                () => stopped.current,
            );
        } finally {
            setTag(undefined);
        }
    };
    const stop = (round: string) => {
        stopped.current = true;
        void visuals.cancel(round).catch(() => undefined);
    };
    const portrait = (m: Member) =>
        run(m.id, async () => {
            const out = await portraits([m], () => undefined);
            if (out.failed[0] && !out.stopped) throw new Error(out.failed[0].message);
        });
    const generateAll = () =>
        run("all", async () => {
            setMessage(undefined);
            const out = await portraits(withoutPhoto(cast), (i, n) => setMessage(generatingText(i, n)));
            // A stopped round names no failures: the portrait under way was stopped, not refused.
            const failed = out.stopped ? [] : out.failed;
            setMessage(failed.length ? `Failed: ${failed.map((f) => f.name).join(", ")}` : undefined);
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
                <div className="flex items-start gap-3">
                    {lock.image && (
                        <ShotPicture
                            shot={picture(lock.image)}
                            className="aspect-video w-28 shrink-0 rounded-md border border-border"
                        />
                    )}
                    <p className="text-muted" id="style-lock-line">
                        {styleLockLine(project)}
                    </p>
                </div>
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
                        <Button tone="danger" id="cast-stop" onClick={() => stop(tag)}>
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
                                    <div key={p} className="relative">
                                        <button
                                            type="button"
                                            data-cast-photo={i + 1}
                                            aria-label={`${m.name.trim() || "Character"}: ${i === 0 ? "main" : `photo ${i + 1}`}`}
                                            onClick={() => setPreview({ member: m.id, at: i })}
                                            className="block overflow-hidden rounded-md border border-border"
                                        >
                                            <ShotPicture shot={picture(p)} className="h-14 w-14" />
                                        </button>
                                        {i === 0 && (
                                            <span className="pointer-events-none absolute right-px bottom-px left-px rounded-b-md bg-black/60 text-center text-[10px] text-white">
                                                main
                                            </span>
                                        )}
                                    </div>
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
                                <Button disabled={!!working || !m.name.trim()} onClick={() => void portrait(m)}>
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
            {preview && cast.find((m) => m.id === preview.member)?.images.length ? (
                <PhotoPreview
                    name={cast.find((m) => m.id === preview.member)!.name.trim() || "Character"}
                    photos={cast.find((m) => m.id === preview.member)!.images}
                    start={preview.at}
                    onClose={() => setPreview(undefined)}
                />
            ) : null}
        </Modal>
    );
}
