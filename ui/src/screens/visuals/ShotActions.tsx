// A shot's picture actions, the same on its scene card and in "Preview all": a file from the disk, generating an AI
// picture, picking or searching stock, and drawing a card or data graphic.

import type { Scene, Shot } from "../../project/document";
import { dialogs } from "../../bridge/dialogs";
import { inWindow } from "../../bridge/api";
import { fillShot, uploadShot, UPLOAD_TYPES } from "../../wiring/shotActions";
import { Button } from "../shell/kit";
import { DATA_FOOTAGE } from "./visualsModel";

export async function pickUpload(sceneId: string, shotId: string): Promise<string | undefined> {
    if (!inWindow()) return "Uploads run in the Lumarro desktop application.";
    const picked = await dialogs.open({ filters: [{ name: "Pictures and clips", extensions: UPLOAD_TYPES }] });
    const path = Array.isArray(picked) ? picked[0] : picked;
    if (!path) return undefined;
    return uploadShot(sceneId, shotId, path);
}

export const isStock = (footage: string) => footage === "stock-image" || footage === "stock-video";

export function ShotActions({
    scene,
    shot,
    disabled,
    onError,
    onSearch,
}: {
    scene: Scene;
    shot: Shot;
    disabled: boolean;
    onError: (text: string | undefined) => void;
    /** Opens the stock search for the shot; without it the search is offered among the shot's editors. */
    onSearch?: () => void;
}) {
    const run = async (work: Promise<string | undefined>) => onError(await work);
    const drawn = shot.footage === "motion-graphic" || DATA_FOOTAGE.has(shot.footage);
    return (
        <>
            <Button data-action="upload" disabled={disabled} onClick={() => void run(pickUpload(scene.id, shot.id))}>
                {shot.visual ? "Replace with a file from your disk" : "Use a file from your disk"}
            </Button>
            {shot.footage === "ai-image" && (
                <Button
                    data-action="generate"
                    disabled={disabled}
                    onClick={() => void run(fillShot(scene.id, shot.id))}
                >
                    {shot.visual ? "Regenerate image" : "Generate image"}
                </Button>
            )}
            {isStock(shot.footage) && (
                <Button
                    data-action="auto-pick"
                    disabled={disabled}
                    onClick={() => void run(fillShot(scene.id, shot.id))}
                >
                    {shot.visual ? "Re-pick" : "Auto pick"}
                </Button>
            )}
            {isStock(shot.footage) && onSearch && (
                <Button data-action="search" disabled={disabled} onClick={onSearch}>
                    Search stock
                </Button>
            )}
            {drawn && (
                <Button data-action="draw" disabled={disabled} onClick={() => void run(fillShot(scene.id, shot.id))}>
                    {shot.visual || shot.cardClip ? "Redraw" : "Draw"}
                </Button>
            )}
        </>
    );
}
