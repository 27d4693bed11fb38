// What a picture shot sends to the image service: its prompt with the place and the people it shows, and the
// reference pictures that keep faces and the style the same from shot to shot.

import type { Project, Scene, Shot } from "../../project/document";
import { boardImagePrompt } from "../board/prompts";
import { mediaId } from "../../project/ids";
import { styleText, type CustomStyle } from "../../tables/customStyles";
import type { StoryBible } from "../bible/storyBible";

type Member = NonNullable<Project["cast"]>[number];

const escapeRe = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/** The shot's characters: its own ids when set, else the named cast members its prompt names as a whole word. */
export function shotCharacters(
    project: Pick<Project, "cast">,
    shot: Pick<Shot, "characterIds" | "visualPrompt">,
): Member[] {
    const cast = project.cast ?? [];
    if (shot.characterIds && shot.characterIds.length > 0)
        return shot.characterIds.map((id) => cast.find((c) => c.id === id)).filter((c): c is Member => !!c);
    return cast.filter((c) => {
        const name = c.name.trim();
        return (
            name !== "" &&
            new RegExp(`(^|[^\\p{L}\\p{N}])${escapeRe(name)}($|[^\\p{L}\\p{N}])`, "iu").test(shot.visualPrompt)
        );
    });
}

/**
 * The prompt sent for a shot: the place's description and, with characters on, the people's looks added; a
 * picture drawn on a board asks for one simple subject a hand can draw.
 */
export function imagePromptFor(project: Project, shot: Shot, scene?: Scene): string {
    const bible = project.storyBible as StoryBible | undefined;
    const place = typeof shot.loc === "string" ? bible?.locations?.find((l) => l.id === shot.loc)?.desc : undefined;
    const looks = project.consistency
        ? shotCharacters(project, shot)
              .filter((c) => c.name.trim() && c.description.trim())
              .map((c) => `${c.name.trim()}: ${c.description.trim()}`)
              .join("; ")
        : "";
    if (scene?.board?.on) return boardImagePrompt(project, scene, shot, { looks, place: place || undefined });
    let prompt = shot.visualPrompt;
    if (place) prompt += ` (setting: ${place})`;
    if (looks) prompt += ` (${looks})`;
    return prompt;
}

/** A reference picture: a person's photo with their name, or (without a label) a sample of the style. */
export interface ReferenceImage {
    path: string;
    label?: string;
}

/** Reference pictures of a shot: each character's main photo, the style picture, then their further photos. */
export function referenceImagesFor(project: Project, shot: Shot): { images: ReferenceImage[]; seed?: number } {
    const lock = project.styleLock;
    const images: ReferenceImage[] = [];
    const people = project.consistency ? shotCharacters(project, shot) : [];
    const label = (c: Member) => c.name.trim() || "the character";
    for (const c of people) if (c.images[0]) images.push({ path: c.images[0], label: label(c) });
    if (lock?.enabled && lock.image) images.push({ path: lock.image });
    for (const c of people) for (const path of c.images.slice(1, 3)) images.push({ path, label: label(c) });
    return lock?.enabled && typeof lock.seed === "number" ? { images, seed: lock.seed } : { images };
}

/** A new random seed: a whole number from 0 to 2147483646. */
export const newSeed = (random: () => number): number => Math.min(2147483646, Math.floor(random() * 2147483647));

/**
 * The image request of a shot, as the fill sends it and the full-prompt preview builds it; the user's saved custom
 * styles stand in for the project's copy of its custom style when that copy is missing.
 */
export function imageRequestFor(
    project: Project,
    sceneId: string,
    shot: Shot,
    styles: readonly CustomStyle[] = [],
): Record<string, unknown> {
    const refs = referenceImagesFor(project, shot);
    return {
        projectId: project.id,
        sceneId: mediaId(sceneId, shot.id),
        provider: project.auto.imageProvider,
        model: project.auto.imageModel,
        sceneDescription: imagePromptFor(
            project,
            shot,
            project.scenes.find((s) => s.id === sceneId),
        ),
        imageStyle: project.imageStyle,
        stylePrompt: project.imageStyle.startsWith("custom:") ? styleText(project, styles) : undefined,
        aspectRatio: project.aspectRatio,
        referenceImages: refs.images,
        seed: refs.seed,
    };
}
