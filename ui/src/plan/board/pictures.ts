// The pictures of a doodle video's boards: which are still to make, which an image service made (and
// so may be made again), remaking them as line drawings, and the texts of the Boards stage about them.
import type { Project, Scene, Shot } from "../../project/document";
import { IMAGE_SERVICES, REFERENCE_SERVICES } from "../../tables/services";
import { shotCharacters } from "../director/pictures";
import { drawnSubjectPrompt, shotNeedsNoPicture } from "./prompts";

/** A board's picture things still to make: no picture yet, but a prompt to make one from. */
export function picturesToMake(scene: Scene): Shot[] {
    return (scene.shots ?? []).filter((s) => !shotNeedsNoPicture(scene, s) && !s.visual?.path && s.visualPrompt.trim());
}

/** Whether a thing's picture was made by an image service (not the user's own file, stock or a drawing). */
export const isAiPicture = (shot: Shot): boolean =>
    !!shot.visual?.path && IMAGE_SERVICES.some((s) => s.id === shot.visual?.source);

export const aiPictureCount = (scenes: readonly Scene[]): number =>
    scenes.reduce((n, s) => n + (s.shots ?? []).filter(isAiPicture).length, 0);

const withoutPicture = (shot: Shot): Shot => {
    const { visual: _v, ...rest } = shot;
    return rest as Shot;
};

/** The board with its AI-made pictures cleared, so they are made again; the user's own pictures stay. */
export function withoutAiPictures(scene: Scene): Scene {
    if (!(scene.shots ?? []).some(isAiPicture)) return scene;
    return { ...scene, shots: scene.shots!.map((s) => (isAiPicture(s) ? withoutPicture(s) : s)) };
}

/**
 * The board with every AI-made picture to be made again as a line drawing: its prompt asks for one
 * subject in black marker lines on white, the hand draws it as line art, and the old picture is cleared.
 */
export function asLineArt(scene: Scene): Scene {
    if (!(scene.shots ?? []).some(isAiPicture)) return scene;
    return {
        ...scene,
        shots: scene.shots!.map((s) =>
            isAiPicture(s)
                ? {
                      ...withoutPicture(s),
                      visualPrompt: drawnSubjectPrompt(s.visualPrompt.trim()),
                      wb: { ...(s.wb ?? {}), recipe: "lineart" },
                  }
                : s,
        ),
    };
}

/** "Making pictures: {done} of {total}". */
export const makingPicturesText = (done: number, total: number): string => `Making pictures: ${done} of ${total}`;

/** The footer line about pictures that could not be made, from the board number of each failure; none without. */
export function pictureFailureText(boards: readonly number[]): string | undefined {
    if (boards.length === 0) return undefined;
    const what =
        boards.length === 1
            ? `A picture on board ${boards[0]} could not be made`
            : `${boards.length} pictures could not be made`;
    return `${what}. Press Auto fill or Generate assets to try again; until then its words are written instead.`;
}

type Member = NonNullable<Project["cast"]>[number];

/**
 * The characters whose portraits are drawn before a board's pictures: those its pictures to make show
 * that have no picture yet. None when characters are not kept the same, portraits are skipped, or the
 * image service cannot send them with a picture.
 */
export function portraitsFirst(project: Project, scene: Scene): Member[] {
    if (!project.consistency || project.skipPortraits || !REFERENCE_SERVICES.includes(project.auto.imageProvider))
        return [];
    const seen = new Map<string, Member>();
    for (const shot of picturesToMake(scene))
        for (const c of shotCharacters(project, shot)) if (c.images.length === 0 && c.name.trim()) seen.set(c.id, c);
    return [...seen.values()];
}
