// Pictures added to a saved sync from the SceneSync home, and the scene sheet of a saved sync.

import { media, projects, sync } from "../bridge/api";
import { dialogs, opener } from "../bridge/dialogs";
import type { Project } from "../project/document";
import { sortByNumber } from "../script/sync/pictureOrder";
import type { AddedPicture, Placement } from "../script/sync/placePictures";
import { sceneSheet } from "../script/sync/sceneSheet";
import { appStore } from "../store/instance";
import { openStored } from "../store/openStored";
import { PICTURE_EXTENSIONS } from "./syncWizard";

const baseName = (path: string) => path.split(/[\\/]/).pop() ?? path;

/** The files to add: a folder's pictures and clips, or files picked one by one; undefined when cancelled. */
export async function pickPictures(from: "folder" | "files"): Promise<{ path: string; name: string }[] | undefined> {
    if (from === "folder") {
        const picked = await dialogs.open({ title: "Choose the pictures folder", directory: true });
        const dir = Array.isArray(picked) ? picked[0] : picked;
        if (!dir) return undefined;
        const listed = (await sync.folderMedia(dir)) as { path: string; name: string; kind: string }[];
        return listed.filter((f) => f.kind === "image" || f.kind === "video");
    }
    const picked = await dialogs.open({
        title: "Add pictures",
        multiple: true,
        filters: [{ name: "Pictures and clips", extensions: PICTURE_EXTENSIONS }],
    });
    const paths = Array.isArray(picked) ? picked : picked ? [picked] : [];
    return paths.length > 0 ? paths.map((path) => ({ path, name: baseName(path) })) : undefined;
}

/** Copies the pictures into the sync in number order and places them on its scenes. */
export async function addPicturesLater(
    id: string,
    files: readonly { path: string; name: string }[],
    progress: (text: string) => void,
): Promise<Placement> {
    const ordered = sortByNumber(files.map((f) => ({ ...f, label: f.name })));
    const added: AddedPicture[] = [];
    for (const [i, f] of ordered.entries()) {
        progress(`Copying pictures ${i}/${ordered.length}…`);
        try {
            const got = (await media.import(id, f.path)) as { path: string; kind: string };
            if (got.kind === "image" || got.kind === "video")
                added.push({ label: f.name, path: got.path, kind: got.kind });
            else added.push({ label: f.name, kind: "image" });
        } catch {
            added.push({ label: f.name, kind: "image" });
        }
    }
    progress(`Copying pictures ${ordered.length}/${ordered.length}…`);
    return appStore.getState().placeSyncPictures(id, added);
}

/** The sync as it stands: the open copy, else the saved one. */
async function current(id: string): Promise<Project> {
    const open = appStore.getState().project;
    if (open?.id === id) return open;
    return (await openStored(() => projects.loadBytes(id), id)).project;
}

/** "Scene sheet" of a saved sync: its scenes from the audio takes, written where the user picks. */
export async function savedSyncSheet(id: string): Promise<string | undefined> {
    const picked = await dialogs.open({ title: "Where should the scene sheet go?", directory: true });
    const dir = Array.isArray(picked) ? picked[0] : picked;
    if (!dir) return undefined;
    const p = await current(id);
    const scenes = p.scenes.map((s) => {
        const start = s.audio?.sourceInMs ?? 0;
        return { startMs: start, endMs: start + (s.audio?.durationMs ?? 0), text: s.narration };
    });
    const sheet = sceneSheet(p.title, p.voiceover?.label ?? "", scenes, p.aspectRatio);
    const path = String(await sync.writeSheet(dir, sheet.folder, sheet.files));
    await opener.revealItemInDir(path).catch(() => undefined);
    return path;
}
