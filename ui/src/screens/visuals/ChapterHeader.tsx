// A chapter's header in the Visuals scene list: its number, title and scenes, and re-planning only its scenes.

import { useState } from "react";
import { chapterSceneIds, replanDone, replanFailed, replanQuestion, shotsIn, type Chapter } from "../../plan/chapters";
import type { Project } from "../../project/document";
import { appStore } from "../../store/instance";
import { director } from "../../wiring/director";
import { Button } from "../shell/kit";

export function ChapterHeader({
    project,
    chapter,
    disabled,
    onBusy,
    confirm,
}: {
    project: Project;
    chapter: Chapter;
    /** Another re-plan or an auto run is working on the project. */
    disabled: boolean;
    onBusy: (busy: boolean) => void;
    confirm: (text: string) => Promise<boolean>;
}) {
    const [report, setReport] = useState<string | undefined>();
    const replan = async () => {
        if (!(await confirm(replanQuestion(chapter)))) return;
        onBusy(true);
        setReport(undefined);
        try {
            const ids = chapterSceneIds(project, chapter);
            const notes = await director.planScenes(ids);
            setReport([replanDone(shotsIn(appStore.getState().project, ids)), ...notes].join(" "));
        } catch (e) {
            setReport(replanFailed(chapter.k, e instanceof Error ? e.message : String(e)));
        } finally {
            onBusy(false);
        }
    };
    return (
        <div
            className="flex flex-col gap-1 border-b border-border pt-2 pb-1"
            aria-label={`Chapter ${chapter.k}`}
            data-chapter={chapter.k}
        >
            <div className="flex flex-wrap items-baseline gap-x-3 gap-y-1">
                <span className="font-display text-2xl font-semibold text-accent tabular-nums">{chapter.number}</span>
                <h3 className="font-display min-w-0 flex-1 truncate text-lg font-semibold">{chapter.title}</h3>
                <span className="text-xs text-muted">{chapter.scenes}</span>
                <Button tone="ghost" disabled={disabled} onClick={() => void replan()}>
                    Re-plan this chapter
                </Button>
            </div>
            {report && (
                <p className="text-sm" role="status">
                    {report}
                </p>
            )}
        </div>
    );
}
