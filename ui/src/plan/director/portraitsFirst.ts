// Before shots are filled, the people they show should have portraits: a portrait is what keeps a face the same in
// every picture. These are the people to ask about, the texts of the question, and drawing the portraits one at a
// time so that one failure never stops the others.

import type { Project, Shot } from "../../project/document";
import { shotCharacters } from "./pictures";

type Member = NonNullable<Project["cast"]>[number];

export const PORTRAITS_FIRST = "Generate your characters first";

/** The cast members the shots show who have a name but no portrait yet, in cast order; none unless the project keeps
 * its characters consistent and has not said to go on without portraits. */
export function missingPortraits(
    project: Pick<Project, "cast" | "consistency"> & { skipPortraits?: unknown },
    shots: readonly Pick<Shot, "characterIds" | "visualPrompt">[],
): Member[] {
    if (project.consistency !== true || project.skipPortraits === true) return [];
    const shown = new Set(shots.flatMap((shot) => shotCharacters(project, shot)).map((c) => c.id));
    return (project.cast ?? []).filter((c) => shown.has(c.id) && c.name.trim() !== "" && c.images.length === 0);
}

export const portraitsFirstText = (n: number): string =>
    `${n} characters in these shots have no portrait yet. A portrait is what keeps a face the same in every picture, and each one is one image from your provider.`;

/** The way on without portraits: the style picture alone when there is one. */
export const withoutPortraitsLabel = (project: Pick<Project, "styleLock">): string =>
    project.styleLock?.image ? "Use style only" : "Continue without portraits";

export const generatePortraitsLabel = (n: number): string => `Generate ${n} portraits`;
export const generatingText = (i: number, n: number): string => `Generating ${i} of ${n}…`;

/** The job tag of one round of portraits, which "Stop" cancels. */
export const portraitsTag = (now: number): string => `portraits-${Math.floor(now)}`;

export interface PortraitFailure {
    id: string;
    name: string;
    message: string;
}

/**
 * Draws the members' portraits one at a time, reporting "{i} of {n}" before each; a failure is noted and the next
 * portrait drawn. Once `stopped` says so, no further portrait starts. Answers the failures and whether it was stopped.
 */
export async function drawPortraits(
    members: readonly Member[],
    draw: (member: Member) => Promise<void>,
    progress: (i: number, n: number) => void,
    stopped: () => boolean,
): Promise<{ failed: PortraitFailure[]; stopped: boolean }> {
    const failed: PortraitFailure[] = [];
    for (const [i, m] of members.entries()) {
        if (stopped()) return { failed, stopped: true };
        progress(i + 1, members.length);
        try {
            await draw(m);
        } catch (e) {
            failed.push({ id: m.id, name: m.name.trim(), message: e instanceof Error ? e.message : String(e) });
        }
    }
    return { failed, stopped: stopped() };
}
