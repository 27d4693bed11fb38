// The board settings of a doodle video beside its timeline: the surface, what draws, colours, camera
// and sound, and the user's own hand with the pen's tip set by a click on its picture.
import { useState } from "react";
import { assetUrl } from "../../bridge/api";
import type { Project } from "../../project/document";
import { appStore } from "../../store/instance";
import { handTip, importOwnHand } from "../../wiring/doodle";
import { Button, Warning } from "../shell/kit";
import { BoardSetting } from "./DoodleWizard";
import { BOARD_SETTINGS } from "./doodleScreens";

const SIZES: [number, string][] = [
    [0.8, "Smaller"],
    [1, "As drawn"],
    [1.25, "Bigger"],
];

type OwnHand = { file: string; tipX: number; tipY: number; size: number };

export function BoardTab({ project }: { project: Project }) {
    const [error, setError] = useState<string | undefined>();
    const hand = (project.whiteboard as { ownHand?: OwnHand } | undefined)?.ownHand;
    const setHand = (patch: Partial<OwnHand>) =>
        appStore
            .getState()
            .patchProject({ whiteboard: { ...(project.whiteboard ?? {}), ownHand: { ...hand!, ...patch } } });
    return (
        <section className="flex flex-col gap-3 border-b border-border p-4" aria-label="Board">
            <p className="text-sm text-muted">Changes redraw the boards in the background.</p>
            <div className="grid grid-cols-3 gap-x-6 gap-y-2">
                {BOARD_SETTINGS.map((s) => (
                    <BoardSetting key={s.key} project={project} setting={s} />
                ))}
            </div>
            <div className="flex items-center gap-3">
                <Button onClick={() => void importOwnHand().then(setError)}>
                    {hand ? "Change my hand" : "Use my own hand"}
                </Button>
                {hand && (
                    <>
                        {SIZES.map(([size, label]) => (
                            <Button
                                key={size}
                                tone={hand.size === size ? "primary" : "plain"}
                                onClick={() => setHand({ size })}
                            >
                                {label}
                            </Button>
                        ))}
                        <img
                            src={assetUrl(hand.file)}
                            alt="Click the pen's tip"
                            className="h-24 cursor-crosshair rounded border border-border"
                            onClick={(e) => {
                                const r = e.currentTarget.getBoundingClientRect();
                                setHand(handTip((e.clientX - r.left) / r.width, (e.clientY - r.top) / r.height));
                            }}
                        />
                    </>
                )}
            </div>
            {error && <Warning>{error}</Warning>}
        </section>
    );
}
