// The board settings of a doodle video beside its timeline: the surface, what draws, colours, camera
// and the rest (the drawing sound has a tab of its own), and the user's own hand with the pen's tip set
// by a click on its picture.
import { useState } from "react";
import { assetUrl } from "../../bridge/api";
import type { Project } from "../../project/document";
import { appStore } from "../../store/instance";
import { handTip, importOwnHand } from "../../wiring/doodle";
import { Button, Warning } from "../shell/kit";
import { BoardSetting } from "./DoodleWizard";
import { boardSettingsShown } from "./doodleScreens";

const SIZES: [number, string][] = [
    [0.8, "Smaller"],
    [1, "As drawn"],
    [1.25, "Bigger"],
];

type OwnHand = { file: string; tipX: number; tipY: number; size: number };

export function BoardTab({ project }: { project: Project }) {
    const [error, setError] = useState<string | undefined>();
    const look = (project.whiteboard ?? {}) as { ownHand?: OwnHand; draws?: string };
    const hand = look.ownHand;
    const setHand = (patch: Partial<OwnHand>) =>
        appStore
            .getState()
            .patchProject({ whiteboard: { ...(project.whiteboard ?? {}), ownHand: { ...hand!, ...patch } } });
    return (
        <section className="flex flex-col gap-3" aria-label="Board">
            <p className="text-sm text-muted">Changes redraw the boards in the background.</p>
            <div className="flex flex-col gap-2">
                {boardSettingsShown(look).map((s) => (
                    <BoardSetting key={s.key} project={project} setting={s} />
                ))}
            </div>
            <div className="flex flex-wrap items-center gap-2">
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
