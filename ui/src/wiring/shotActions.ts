// The Visuals stage's actions on one shot, joined to the native commands, the director pipeline and the open store:
// each marks the shot busy while it runs, writes only into the project it started on, and answers the error text
// of a failure (or nothing).

import { inWindow, visuals } from "../bridge/api";
import type { Project, Scene, Shot, VisualAsset } from "../project/document";
import { mediaId } from "../project/ids";
import { sceneShots } from "../project/timing";
import { imageRequestFor } from "../plan/director/pictures";
import type { StockCandidate } from "../plan/stockChoice";
import { appStore } from "../store/instance";
import { readCustomStyles } from "../store/ownLists";
import { director } from "./director";

export const DESKTOP_ONLY = "This runs in the Lumarro desktop application.";

/** Files the upload takes. */
export const UPLOAD_TYPES = ["png", "jpg", "jpeg", "webp", "bmp", "gif", "mp4", "mov", "mkv", "webm", "avi", "m4v"];

export interface StockHit extends StockCandidate {
    thumbUrl?: string;
    fullUrl: string;
    attribution?: string;
    license?: string;
    sourceUrl?: string;
    duration?: number | null;
}

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

function findShot(p: Project | undefined, sceneId: string, shotId: string): { scene: Scene; shot: Shot } | undefined {
    const scene = p?.scenes.find((s) => s.id === sceneId);
    const shot = scene && p ? sceneShots(scene, p.sourceMode).find((s) => s.id === shotId) : undefined;
    return scene && shot ? { scene, shot } : undefined;
}

/** Runs `work` with the shot marked busy; a shot already busy is left alone. Answers a failure's text. */
export async function onShot(
    sceneId: string,
    shotId: string,
    work: (p: Project, scene: Scene, shot: Shot) => Promise<void>,
): Promise<string | undefined> {
    const p = appStore.getState().project;
    const found = findShot(p, sceneId, shotId);
    if (!p || !found) return "That shot is no longer in the project.";
    const key = `${sceneId}/${shotId}`;
    if (!appStore.getState().markShotBusy(key)) return undefined;
    try {
        await work(p, found.scene, found.shot);
        return undefined;
    } catch (e) {
        return errorText(e);
    } finally {
        appStore.getState().clearShotBusy(key);
    }
}

/** Stores an answered picture on the shot, when the same project is still open. */
function place(projectId: string, sceneId: string, shotId: string, visual: VisualAsset): void {
    if (appStore.getState().project?.id !== projectId) return;
    appStore.getState().updateShot(sceneId, shotId, { visual });
}

/** Generate, regenerate, auto-pick or draw: the pipeline's fill of one shot. */
export function fillShot(sceneId: string, shotId: string, rawPrompt?: string): Promise<string | undefined> {
    return onShot(sceneId, shotId, async () => {
        if (rawPrompt !== undefined) await director.fillShotWithPrompt(sceneId, shotId, rawPrompt);
        else await director.fillOneShot(sceneId, shotId);
    });
}

/** A file from the disk becomes the shot's picture or clip. */
export function uploadShot(sceneId: string, shotId: string, srcPath: string): Promise<string | undefined> {
    return onShot(sceneId, shotId, async (p) => {
        if (!inWindow()) throw new Error(DESKTOP_ONLY);
        const visual = (await visuals.importVisual(p.id, mediaId(sceneId, shotId), srcPath)) as VisualAsset;
        place(p.id, sceneId, shotId, visual);
    });
}

/** The stock search of a shot's editor: the project's stock provider, the shot's kind and the frame's shape. */
export async function searchStock(project: Project, shot: Shot, query: string): Promise<StockHit[]> {
    if (!inWindow()) throw new Error(DESKTOP_ONLY);
    const hits = await visuals.searchStock({
        provider: project.auto.stockProvider || "auto",
        kind: shot.footage === "stock-video" ? "video" : "image",
        query,
        aspectRatio: project.aspectRatio,
    });
    return Array.isArray(hits) ? (hits as StockHit[]) : [];
}

/** A stock result picked for the shot: downloaded under the shot's media id and stored on it. */
export function pickStock(sceneId: string, shotId: string, hit: StockHit): Promise<string | undefined> {
    return onShot(sceneId, shotId, async (p, _scene, shot) => {
        if (!inWindow()) throw new Error(DESKTOP_ONLY);
        const visual = (await visuals.pickStock({
            projectId: p.id,
            sceneId: mediaId(sceneId, shotId),
            source: hit.source,
            kind: hit.kind === "video" || shot.footage === "stock-video" ? "video" : "image",
            fullUrl: hit.fullUrl,
            attribution: hit.attribution ?? "",
            license: hit.license ?? "",
            sourceUrl: hit.sourceUrl ?? "",
        })) as VisualAsset;
        place(p.id, sceneId, shotId, visual);
    });
}

/** The full prompt the image service would get for the shot (the shot's prompt replaced by `prompt`). */
export async function fullPrompt(project: Project, sceneId: string, shot: Shot, prompt: string): Promise<string> {
    if (!inWindow()) throw new Error(DESKTOP_ONLY);
    const answer = await visuals.previewImagePrompt(
        imageRequestFor(project, sceneId, { ...shot, visualPrompt: prompt }, readCustomStyles(appStore.prefs)),
    );
    return typeof answer === "string" ? answer : String((answer as { prompt?: unknown })?.prompt ?? "");
}

/** A new prompt written from the shot's words by the prompt model. */
export async function rewritePrompt(sceneId: string, shotId: string): Promise<string> {
    const p = appStore.getState().project;
    const found = findShot(p, sceneId, shotId);
    if (!p || !found) throw new Error("That shot is no longer in the project.");
    return director.writeShotPrompt(p, found.scene, found.shot);
}
