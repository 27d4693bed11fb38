// A picture shot's prompt: editable, "Rewrite prompt with AI" with "Undo", and the full prompt sent to the image
// model (built 350 ms after the last edit), which may be edited and sent once as it stands.

import { useEffect, useMemo, useState } from "react";
import type { Project, Scene, Shot } from "../../project/document";
import { appStore } from "../../store/instance";
import { fillShot, fullPrompt, rewritePrompt } from "../../wiring/shotActions";
import { Button } from "../shell/kit";
import { LimitNote } from "../shell/LimitNote";
import { LIMITS } from "../../project/limits";
import { BUILDING, PromptPreview, type PromptPreviewState } from "./promptPreview";

export function PromptEditor({
    project,
    scene,
    shot,
    onError,
}: {
    project: Project;
    scene: Scene;
    shot: Shot;
    onError: (text: string | undefined) => void;
}) {
    const [open, setOpen] = useState(false);
    const [full, setFull] = useState<PromptPreviewState>({ building: false });
    const [editing, setEditing] = useState<string | undefined>();
    const [undo, setUndo] = useState<string | undefined>();
    const [writing, setWriting] = useState(false);
    const preview = useMemo(
        () =>
            new PromptPreview(
                (prompt) => fullPrompt(appStore.getState().project ?? project, scene.id, shot, prompt),
                setFull,
                { set: (fn, ms) => setTimeout(fn, ms), clear: (h) => clearTimeout(h as ReturnType<typeof setTimeout>) },
            ),
        // One preview per shot; the project is read again when it builds.
        // eslint-disable-next-line react-hooks/exhaustive-deps
        [scene.id, shot.id],
    );
    useEffect(() => {
        if (open && editing === undefined) preview.edited(shot.visualPrompt);
        return () => preview.stop();
    }, [open, preview, shot.visualPrompt, editing]);

    const setPrompt = (visualPrompt: string) => appStore.getState().updateShot(scene.id, shot.id, { visualPrompt });
    const rewrite = async () => {
        setWriting(true);
        try {
            const before = shot.visualPrompt;
            setPrompt(await rewritePrompt(scene.id, shot.id));
            setUndo(before);
        } catch (e) {
            onError(e instanceof Error ? e.message : String(e));
        } finally {
            setWriting(false);
        }
    };
    return (
        <div className="flex flex-col gap-1">
            <textarea
                aria-label="Prompt"
                rows={2}
                className="rounded-md border border-border bg-surface-2 px-2 py-1 text-sm"
                value={shot.visualPrompt}
                placeholder="No prompt — edit in Script"
                onChange={(e) => setPrompt(e.target.value)}
                maxLength={LIMITS.promptChars}
            />
            <LimitNote text={shot.visualPrompt} max={LIMITS.promptChars} what="prompt" />
            <div className="flex flex-wrap items-center gap-2 text-xs">
                <Button tone="ghost" disabled={writing} onClick={() => void rewrite()}>
                    {writing ? "Writing…" : "Rewrite prompt with AI"}
                </Button>
                {undo !== undefined && (
                    <Button
                        tone="ghost"
                        onClick={() => {
                            setPrompt(undo);
                            setUndo(undefined);
                        }}
                    >
                        Undo
                    </Button>
                )}
                {shot.footage === "ai-image" && (
                    <Button tone="ghost" aria-expanded={open} onClick={() => setOpen(!open)}>
                        Full prompt sent to the image model
                    </Button>
                )}
            </div>
            {open && (
                <div className="flex flex-col gap-1 rounded-md bg-surface-2 p-2 text-xs" data-full-prompt>
                    {editing === undefined ? (
                        <p className="whitespace-pre-wrap">
                            {full.building ? BUILDING : (full.error ?? full.text ?? BUILDING)}
                        </p>
                    ) : (
                        <textarea
                            aria-label="Full prompt"
                            rows={4}
                            className="rounded border border-border bg-surface px-2 py-1"
                            value={editing}
                            onChange={(e) => setEditing(e.target.value)}
                        />
                    )}
                    <div className="flex gap-2">
                        {full.text && editing === undefined && (
                            <>
                                <Button tone="ghost" onClick={() => void navigator.clipboard?.writeText(full.text!)}>
                                    Copy
                                </Button>
                                <Button tone="ghost" onClick={() => setEditing(full.text)}>
                                    Edit full prompt
                                </Button>
                            </>
                        )}
                        {editing !== undefined && (
                            <>
                                <Button
                                    onClick={() => {
                                        const raw = editing;
                                        setEditing(undefined);
                                        void fillShot(scene.id, shot.id, raw).then(onError);
                                    }}
                                >
                                    Generate with this exact prompt
                                </Button>
                                <Button tone="ghost" onClick={() => setEditing(undefined)}>
                                    Reset
                                </Button>
                            </>
                        )}
                    </div>
                </div>
            )}
        </div>
    );
}
