// The opening-hook editor: switching the hook on and off, its style and lines, the checks of its words, drawing it
// again and asking the language model for another one.

import { useState } from "react";
import { useStore } from "zustand";
import { llm } from "../../bridge/api";
import type { Project, Scene, Shot } from "../../project/document";
import {
    acceptHook,
    allowedHookStyles,
    hookNarration,
    hookProblems,
    HOOK_STYLES,
    type Hook,
} from "../../plan/openingHook";
import { appStore } from "../../store/instance";
import { askModel, stopAsk } from "../../wiring/modelAsk";
import { Button } from "../shell/kit";
import { ModelAskLine, ModelAskReport, useModelAsk } from "../shell/ModelAskLine";
import { hookHasLastLine, hookLeadLabel, hookPunchLabel, hookText, rapidFirePunch } from "./planModel";

/** The first shot of the video (or the first scene when it has no shots) and its hook. */
function firstItem(p: Project): { scene: Scene; shot?: Shot; hook?: Hook } | undefined {
    const scene = p.scenes[0];
    if (!scene) return undefined;
    const shot = scene.shots?.[0];
    return { scene, shot, hook: (shot ?? scene).hook as Hook | undefined };
}

function writeHook(hook: Hook | undefined) {
    const store = appStore.getState();
    const p = store.project;
    const item = p && firstItem(p);
    if (!item) return;
    // A changed hook is drawn again: its clip record goes.
    if (item.shot) store.updateShot(item.scene.id, item.shot.id, { hook, hookClip: undefined });
    else store.updateScene(item.scene.id, { hook, hookClip: undefined });
}

export const NO_HONEST_HOOK = "No honest hook could be made from the opening narration.";

export function HookEditor() {
    const project = useStore(appStore, (s) => s.project);
    const [editing, setEditing] = useState(false);
    // "Suggest another": the question to the model, its wait and what it came to, kept per project.
    const askKey = `hook/${project?.id ?? ""}`;
    const ask = useModelAsk(askKey);
    if (!project) return null;
    const item = firstItem(project);
    if (!item) return null;
    const hook = item.hook;
    const on = !!hook && hook.off !== true;
    // The hook is written from, and checked against, the opening scenes the writer reads.
    const narration = hookNarration(project);
    const set = (fields: Partial<Hook>) => writeHook({ ...(hook as Hook), ...fields });
    const switchOn = (v: boolean) => {
        if (!v) return writeHook(hook ? { ...hook, off: true } : undefined);
        if (hook) return writeHook({ ...hook, off: false });
        writeHook(acceptHook(undefined, narration) ?? { style: "statement", lead: "", punch: "", sub: "" });
    };
    const suggest = () =>
        askModel(
            askKey,
            async (live) => {
                const answer = await llm.writeHook({
                    provider: project.llm.provider,
                    model: project.llm.model,
                    narration: hookNarration(project),
                    styles: allowedHookStyles(project),
                    aspect: project.aspectRatio,
                });
                // The hook goes to the project it was asked for, while its answer is still wanted.
                if (!live() || appStore.getState().project?.id !== project.id) return undefined;
                const next = acceptHook(answer as Hook, narration);
                if (!next) return NO_HONEST_HOOK;
                writeHook(next);
                return undefined;
            },
            (error) => `The hook could not be written: ${error}`,
        );
    const asking = !!ask?.asking;
    const problems = on && hook ? hookProblems(hook, narration) : [];
    const style = hook?.style ?? "statement";
    const field = "w-full rounded-md border border-border bg-surface-2 px-2 py-1 text-sm";
    const beats = [...(hook?.beats ?? []), "", "", ""].slice(0, 3);
    return (
        <section className="rounded-xl border border-border bg-surface p-4" aria-label="Opening hook" id="hook-editor">
            <div className="flex items-center gap-2">
                <h3 className="font-display font-semibold">Opening hook</h3>
                <label className="ml-auto flex items-center gap-2 text-sm">
                    <input type="checkbox" checked={on} onChange={(e) => switchOn(e.target.checked)} />
                    On
                </label>
            </div>
            {!on ? (
                <p className="mt-1 text-sm text-muted">
                    Off. A line from the narration can slam onto the first picture, before scene 1.
                </p>
            ) : (
                <div className="mt-1 flex flex-col gap-2 text-sm">
                    <p>
                        {HOOK_STYLES.find((s) => s.id === style)?.label ?? style}: “{hookText(hook!)}”
                    </p>
                    {problems.length > 0 && (
                        <ul className="text-xs text-warning">
                            {problems.map((p) => (
                                <li key={p}>{p}</li>
                            ))}
                        </ul>
                    )}
                    <div className="flex flex-wrap gap-2">
                        <Button tone="ghost" onClick={() => setEditing(!editing)} aria-expanded={editing}>
                            Edit
                        </Button>
                        <Button tone="ghost" onClick={() => set({})}>
                            Redraw
                        </Button>
                        <Button tone="ghost" disabled={asking} onClick={() => void suggest()}>
                            Suggest another
                        </Button>
                    </div>
                    <ModelAskLine
                        ask={ask}
                        provider={project.llm.provider}
                        question="for another hook"
                        id="hook-asking"
                        stopId="hook-stop"
                        onStop={() => stopAsk(askKey, "Stopped. The hook stays as it was.")}
                    />
                    {editing && (
                        <div className="flex flex-col gap-2">
                            <select className={field} value={style} onChange={(e) => set({ style: e.target.value })}>
                                {HOOK_STYLES.map((s) => (
                                    <option key={s.id} value={s.id}>
                                        {s.label}
                                    </option>
                                ))}
                            </select>
                            {style === "rapid-fire" ? (
                                beats.map((b, i) => (
                                    <label key={i} className="flex flex-col gap-1">
                                        <span className="text-muted">
                                            Cut {i + 1}
                                            {i === 2 ? " — last, in the accent" : ""}
                                        </span>
                                        <input
                                            className={field}
                                            value={b}
                                            onChange={(e) => {
                                                const next = beats.map((x, j) => (j === i ? e.target.value : x));
                                                set({ beats: next, punch: rapidFirePunch(next) });
                                            }}
                                        />
                                    </label>
                                ))
                            ) : (
                                <>
                                    <label className="flex flex-col gap-1">
                                        <span className="text-muted">{hookLeadLabel(style)}</span>
                                        <input
                                            className={field}
                                            value={hook?.lead ?? ""}
                                            onChange={(e) => set({ lead: e.target.value })}
                                        />
                                    </label>
                                    <label className="flex flex-col gap-1">
                                        <span className="text-muted">{hookPunchLabel(style)}</span>
                                        <input
                                            className={field}
                                            value={hook?.punch ?? ""}
                                            onChange={(e) => set({ punch: e.target.value })}
                                        />
                                    </label>
                                    {hookHasLastLine(style) && (
                                        <label className="flex flex-col gap-1">
                                            <span className="text-muted">Last line (optional)</span>
                                            <input
                                                className={field}
                                                value={hook?.sub ?? ""}
                                                onChange={(e) => set({ sub: e.target.value })}
                                            />
                                        </label>
                                    )}
                                </>
                            )}
                            <p className="text-xs text-muted">
                                Plays on its own for 4 seconds with just its riser and hit; the narration and music
                                start with scene 1. Watch it in the preview.
                            </p>
                        </div>
                    )}
                </div>
            )}
            <ModelAskReport ask={ask} className="mt-2" />
        </section>
    );
}
