// The scene cut panel: automatic or manual, the target count and what the cut will give.

import { useMemo } from "react";
import type { Project } from "../../project/document";
import { appStore } from "../../store/instance";
import { cx, Range } from "../shell/kit";
import { cutText } from "../wizard/wizardModel";
import { autoSceneCount, maxSceneCount, splitScript } from "../../script/split";

export function SceneCutPanel({ project }: { project: Project }) {
    const mode = project.chunkMode;
    const { script, targetScenes } = project;
    // Counted again only when the script or the cut changes (a long script takes a while to cut).
    const { max, target, scenes } = useMemo(() => {
        const max = Math.max(1, maxSceneCount(script));
        const target = Math.min(max, Math.max(1, targetScenes || autoSceneCount(script)));
        const scenes = script.trim() ? splitScript(script, mode, mode === "manual" ? target : 0) : [];
        return { max, target, scenes };
    }, [script, mode, targetScenes]);
    const set = (m: "auto" | "manual") =>
        appStore
            .getState()
            .patchProject(
                m === "manual" ? { chunkMode: "manual", targetScenes: target } : { chunkMode: "auto", targetScenes: 0 },
            );
    return (
        <section className="rounded-xl border border-border bg-surface p-4" data-panel="scene-cut">
            <div className="flex items-center justify-between">
                <h3 className="font-medium">Scene cut</h3>
                <div className="flex rounded-lg border border-border p-0.5 text-sm">
                    {(["auto", "manual"] as const).map((m) => (
                        <button
                            key={m}
                            type="button"
                            aria-pressed={mode === m}
                            onClick={() => set(m)}
                            className={cx(
                                "rounded-md px-3 py-1",
                                mode === m ? "bg-surface-2 font-medium" : "text-muted",
                            )}
                        >
                            {m === "auto" ? "Auto" : "Manual"}
                        </button>
                    ))}
                </div>
            </div>
            {mode === "manual" && (
                <label className="mt-3 flex items-center gap-3 text-sm">
                    Target scenes
                    <Range
                        min={1}
                        max={max}
                        value={target}
                        className="flex-1"
                        onChange={(e) => appStore.getState().patchProject({ targetScenes: Number(e.target.value) })}
                    />
                    <span className="w-8 text-right">{target}</span>
                </label>
            )}
            {project.script.trim() && <p className="mt-3 text-sm text-muted">{cutText(mode, scenes, target, max)}</p>}
        </section>
    );
}
