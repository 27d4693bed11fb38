// SceneSync's own actions on saved syncs: pictures added later, and a sync saved before its pictures are in.

import type { Project } from "../../project/document";
import { placePictures, type AddedPicture, type Placement } from "../../script/sync/placePictures";
import type { SliceContext } from "./context";
import { openStoredProject, saveDocument } from "./projects";

export interface SyncSlice {
    /**
     * Places added pictures into a saved sync and saves it. When the sync is the open project its pending save is
     * written first and the pictures go in through its scene actions, so neither the editor's next save nor this
     * one loses the other's changes; otherwise the sync is loaded, changed and saved.
     */
    placeSyncPictures(id: string, pictures: readonly AddedPicture[]): Promise<Placement>;
    /** Saves a built sync that is not opened (it waits for its pictures) and refreshes the library. */
    saveBuiltSync(doc: Project): Promise<void>;
}

export function createSyncSlice(ctx: SliceContext): SyncSlice {
    const { get, deps, clock, autosave } = ctx;
    return {
        placeSyncPictures: async (id, pictures) => {
            const open = get().project;
            if (open?.id === id) {
                await autosave.flush(open);
                const current = get().project;
                if (current?.id === id) {
                    const result = placePictures(current, pictures, clock.random);
                    result.project.scenes.forEach((scene, i) => {
                        const before = current.scenes[i]!;
                        if (scene.visual !== before.visual)
                            get().updateScene(scene.id, { visual: scene.visual, animation: scene.animation });
                    });
                    await get().save();
                    return { ...result, project: get().project ?? result.project };
                }
            }
            const doc = (await openStoredProject(deps, id)).project;
            const result = placePictures(doc, pictures, clock.random);
            await autosave.exclusive(id, () => saveDocument(ctx, result.project));
            await get().refreshLibrary();
            return result;
        },

        saveBuiltSync: async (doc) => {
            await autosave.exclusive(doc.id, () => saveDocument(ctx, doc));
            await get().refreshLibrary();
        },
    };
}
