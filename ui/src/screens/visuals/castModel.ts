// The texts of the "Cast & style" dialog and the cast edits it makes.

import type { Project } from "../../project/document";
import { REFERENCE_SERVICES, styleLockUsable } from "../../tables/services";
import { findStyle } from "../../tables/styles";

export type Member = NonNullable<Project["cast"]>[number] & { bibleId?: string };

export const PICTURE_TYPES = ["png", "jpg", "jpeg", "webp", "bmp", "gif"];

/** What "Find characters" found: the cast before and after reading the story bible. */
export function foundText(before: readonly Member[], after: readonly Member[], bibleCharacters: number): string {
    if (bibleCharacters === 0) return "No recurring people found in the script.";
    const added = after.length - before.length;
    if (added <= 0) return "Everyone in the script is already in the cast.";
    return `Found ${added} new character${added === 1 ? "" : "s"}.`;
}

/** The style lock's line under its switch. */
export function styleLockLine(project: Pick<Project, "styleLock">): string {
    const lock = project.styleLock;
    if (lock?.enabled && lock.image)
        return "Every AI image matches this picture's look. Use one without people, or its face can turn up in every shot.";
    if (lock?.enabled) return "Add a picture without people, or open any image and choose Style anchor.";
    return "Off. Each image follows the text style only.";
}

/** The chosen image model as the service lists it: its name and how many reference pictures it reads. */
export interface ModelRefs {
    label: string;
    maxRefs?: number;
}

/**
 * Why the style picture is not sent with the chosen service or model, or nothing when it is (or while the model's
 * entry is not known yet).
 */
export function styleServiceNote(project: Pick<Project, "auto">, model?: ModelRefs): string | undefined {
    if (!REFERENCE_SERVICES.includes(project.auto.imageProvider))
        return "Style pictures are only sent to Runware and the Lumarro Image Server. Switch to one of them (on Runware, pick a model that reads references).";
    if (model && !styleLockUsable(project.auto.imageProvider, model.maxRefs))
        return `${model.label} can't read reference images, so the picture is skipped. Seedream 4.5, Muse Image, Nano Banana and FLUX.2 Pro can.`;
    return undefined;
}

/** Why the cast's photos do not reach the image model, or nothing when they do (or while the model is not known). */
export function castPhotosNote(project: Pick<Project, "auto">, model?: ModelRefs): string | undefined {
    const reads = REFERENCE_SERVICES.includes(project.auto.imageProvider)
        ? !model || styleLockUsable(project.auto.imageProvider, model.maxRefs)
        : false;
    return reads
        ? undefined
        : "The chosen model can't read photos, so only names and looks reach it. Pick a Runware model under “Keeps faces & style”.";
}

/** "Portraits are drawn in {style} with the image model chosen in the sidebar." */
export function portraitsLine(project: Pick<Project, "imageStyle" | "customStyle">): string {
    const label =
        project.customStyle?.id === project.imageStyle
            ? project.customStyle.label
            : (findStyle(project.imageStyle)?.label ?? project.imageStyle);
    return `Portraits are drawn in ${label} with the image model chosen in the sidebar.`;
}

export const NAME_HINT = "Give this character a name. Without one they are never matched to a shot.";

/** Members without a photo whose portrait "Generate all" would draw. */
export const withoutPhoto = (cast: readonly Member[]) => cast.filter((c) => c.images.length === 0 && c.name.trim());

/** A new, empty cast member. */
export function newMember(cast: readonly Member[], now: number): Member {
    let id = `cast_${now.toString(36)}`;
    while (cast.some((c) => c.id === id)) id += "x";
    return { id, name: "", description: "", images: [] };
}

/** The member with a photo added (at most three; the first is the main one). */
export const withPhoto = (m: Member, path: string): Member => ({
    ...m,
    images: [...m.images.filter((p) => p !== path), path].slice(0, 3),
});
