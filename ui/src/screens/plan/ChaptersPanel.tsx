// The story bible's chapters with re-planning one chapter's scenes.

import { useState } from "react";
import { useStore } from "zustand";
import type { StoryBible } from "../../plan/bible/storyBible";
import { appStore } from "../../store/instance";
import { director } from "../../wiring/director";
import { Button } from "../shell/kit";
import { chaptersOf, replanDone, replanFailed, replanQuestion, type Chapter } from "./chaptersModel";

export function ChaptersPanel({ busy, confirm }: { busy: boolean; confirm: (text: string) => Promise<boolean> }) {
    const project = useStore(appStore, (s) => s.project);
    const [report, setReport] = useState<string | undefined>();
    const [working, setWorking] = useState(false);
    if (!project) return null;
    const chapters = chaptersOf(project.storyBible as StoryBible | undefined, project.scenes.length);
    if (chapters.length === 0) return null;
    const replan = async (c: Chapter) => {
        if (!(await confirm(replanQuestion(c)))) return;
        setWorking(true);
        setReport(undefined);
        try {
            const ids = project.scenes.slice(c.from - 1, c.to).map((s) => s.id);
            const notes = await director.planScenes(ids);
            const now = appStore.getState().project;
            const shots = (now?.scenes ?? [])
                .filter((s) => ids.includes(s.id))
                .reduce((a, s) => a + (s.shots?.length ?? 0), 0);
            setReport([replanDone(shots), ...notes].join(" "));
        } catch (e) {
            setReport(replanFailed(c.k, e instanceof Error ? e.message : String(e)));
        } finally {
            setWorking(false);
        }
    };
    return (
        <section className="rounded-xl border border-border bg-surface p-4" aria-label="Chapters" id="chapters-panel">
            <h3 className="font-display font-semibold">Chapters</h3>
            <ol className="mt-2 flex flex-col gap-2 text-sm">
                {chapters.map((c) => (
                    <li key={c.k} className="flex flex-col gap-1">
                        <div>
                            <span className="font-display mr-2 font-semibold">{c.number}</span>
                            {c.title}
                        </div>
                        <div className="flex items-center gap-2 text-xs text-muted">
                            {c.scenes}
                            <Button
                                tone="ghost"
                                className="ml-auto"
                                disabled={busy || working}
                                onClick={() => void replan(c)}
                            >
                                Re-plan this chapter
                            </Button>
                        </div>
                    </li>
                ))}
            </ol>
            {report && (
                <p className="mt-2 text-sm" role="status">
                    {report}
                </p>
            )}
        </section>
    );
}
