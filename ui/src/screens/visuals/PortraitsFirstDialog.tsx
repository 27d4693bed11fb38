// The question before filling shots whose people have no portrait yet: draw their portraits first (one at a time,
// stoppable, failures tried again on their own), go on without them, or cancel the fill.

import { useRef, useState } from "react";
import { visuals } from "../../bridge/api";
import type { Project } from "../../project/document";
import {
    drawPortraits,
    generatePortraitsLabel,
    generatingText,
    portraitsFirstText,
    portraitsTag,
    PORTRAITS_FIRST,
    withoutPortraitsLabel,
    type PortraitFailure,
} from "../../plan/director/portraitsFirst";
import { appStore } from "../../store/instance";
import { director } from "../../wiring/director";
import { Modal } from "../timeline/Modal";
import { Button } from "../shell/kit";

type Member = NonNullable<Project["cast"]>[number];

/** Answers true when the fill goes on (all portraits drawn, or the user goes on without them). */
export function PortraitsFirstDialog({
    project,
    members,
    onDone,
}: {
    project: Project;
    members: Member[];
    onDone: (go: boolean) => void;
}) {
    const [progress, setProgress] = useState<string | undefined>();
    const [failed, setFailed] = useState<PortraitFailure[]>([]);
    const tag = useRef<string | undefined>(undefined);
    const stop = useRef(false);
    const drawing = progress !== undefined;

    const generate = async (asked: readonly Member[]) => {
        // Portraits drawn by an earlier round are not drawn again.
        const cast = appStore.getState().project?.cast ?? [];
        const todo = asked.filter((m) => (cast.find((c) => c.id === m.id)?.images.length ?? 0) === 0);
        stop.current = false;
        tag.current = portraitsTag(Date.now());
        setFailed([]);
        const out = await drawPortraits(
            todo,
            (m) => director.makeCastPortrait(m.id, tag.current!),
            (i, n) => setProgress(generatingText(i, n)),
            () => stop.current,
        );
        tag.current = undefined;
        setProgress(undefined);
        setFailed(out.failed);
        if (!out.stopped && out.failed.length === 0) onDone(true);
    };
    const halt = () => {
        stop.current = true;
        if (tag.current) void visuals.cancel(tag.current).catch(() => undefined);
    };
    const withoutThem = () => {
        appStore.getState().patchProject({ skipPortraits: true });
        onDone(true);
    };
    const retry = members.filter((m) => failed.some((f) => f.id === m.id));
    return (
        <Modal
            id="portraits-first"
            eyebrow="Visuals"
            heading={PORTRAITS_FIRST}
            sub={portraitsFirstText(members.length)}
        >
            <ul className="flex flex-wrap gap-2 text-sm" id="portraits-missing">
                {members.map((m) => (
                    <li key={m.id} className="rounded-md bg-surface-2 px-2 py-0.5">
                        {m.name.trim()}
                    </li>
                ))}
            </ul>
            {progress && (
                <p className="text-sm" role="status" id="portraits-progress">
                    {progress}
                </p>
            )}
            {failed.length > 0 && (
                <ul className="flex flex-col gap-1 text-sm text-danger" id="portraits-failed">
                    {failed.map((f) => (
                        <li key={f.id}>
                            {f.name}: {f.message}
                        </li>
                    ))}
                </ul>
            )}
            <div className="flex flex-wrap justify-end gap-2">
                {drawing ? (
                    <Button tone="danger" onClick={halt}>
                        Stop
                    </Button>
                ) : (
                    <>
                        <Button onClick={() => onDone(false)}>Cancel</Button>
                        <Button onClick={withoutThem}>{withoutPortraitsLabel(project)}</Button>
                        {retry.length > 0 ? (
                            <Button tone="primary" onClick={() => void generate(retry)}>
                                Try again
                            </Button>
                        ) : (
                            <Button tone="primary" onClick={() => void generate(members)}>
                                {generatePortraitsLabel(members.length)}
                            </Button>
                        )}
                    </>
                )}
            </div>
        </Modal>
    );
}
