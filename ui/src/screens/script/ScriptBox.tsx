// The script box: paste or load the words, with the notice about bits copied from a chat or a web page.

import { useMemo, useState } from "react";
import { inWindow, script as scriptApi } from "../../bridge/api";
import { dialogs } from "../../bridge/dialogs";
import type { Project } from "../../project/document";
import { fileTitle, scriptStatsLine } from "../../script/scriptStats";
import { appStore } from "../../store/instance";
import { Button, Warning } from "../shell/kit";
import { LimitNote } from "../shell/LimitNote";
import { LIMITS, cutText } from "../../project/limits";
import { cleanScript, copiedMarks, copiedNotice } from "../../script/marks";
import { scriptFromFile } from "../../script/subtitles";

export function ScriptBox({ project }: { project: Project }) {
    const [message, setMessage] = useState<string | undefined>();
    const notice = useMemo(() => copiedNotice(copiedMarks(project.script)), [project.script]);
    const stats = useMemo(() => scriptStatsLine(project.script), [project.script]);
    const setScript = (script: string) => appStore.getState().patchProject({ script });
    const load = async () => {
        setMessage(undefined);
        if (!inWindow()) return setMessage("Script files can only be loaded inside the Lumarro window.");
        const path = await dialogs.open({
            title: "Load a script",
            filters: [{ name: "Text", extensions: ["txt", "md", "srt", "text"] }],
        });
        if (typeof path !== "string") return;
        try {
            const read = scriptFromFile(path, await scriptApi.read(path));
            if ("error" in read) setMessage(read.error);
            else {
                const current = appStore.getState().project;
                if (current?.id !== project.id) return;
                appStore.getState().patchProject({
                    script: cutText(read.script, LIMITS.scriptChars),
                    ...(current.title.trim() ? {} : { title: fileTitle(path) }),
                });
            }
        } catch (e) {
            setMessage(e instanceof Error ? e.message : String(e));
        }
    };
    return (
        <section className="flex flex-col gap-2" data-panel="script">
            <textarea
                id="script"
                aria-label="Script"
                value={project.script}
                onChange={(e) => setScript(e.target.value)}
                maxLength={LIMITS.scriptChars}
                rows={14}
                placeholder="Paste your script here. Blank lines start new paragraphs."
                className="min-h-64 rounded-xl border border-border bg-surface p-4 leading-relaxed"
            />
            <div className="flex flex-wrap items-center gap-x-3 gap-y-2">
                <Button id="load-file" onClick={() => void load()}>
                    Load file
                </Button>
                {project.script !== "" && <Button onClick={() => setScript("")}>Clear</Button>}
                <span id="script-stats" className="ml-auto text-xs text-muted">
                    {stats}
                </span>
            </div>
            <LimitNote text={project.script} max={LIMITS.scriptChars} what="script" />
            {notice && (
                <div
                    className="flex items-start gap-3 rounded-lg border border-border bg-surface-2 p-3 text-sm"
                    data-notice="copied"
                >
                    <span className="flex-1">{notice}</span>
                    <Button onClick={() => setScript(cleanScript(project.script))}>Remove them</Button>
                </div>
            )}
            {message && <Warning>{message}</Warning>}
        </section>
    );
}

/** The switch between a pasted script and the user's own recording. */
export function SourceSwitch({ project }: { project: Project }) {
    const source = project.scriptSource ?? "text";
    return (
        <div className="flex rounded-lg border border-border p-0.5 text-sm" role="tablist">
            {(
                [
                    ["text", "Script"],
                    ["voiceover", "Recording"],
                ] as const
            ).map(([id, label]) => (
                <button
                    key={id}
                    type="button"
                    role="tab"
                    aria-selected={source === id}
                    data-source={id}
                    onClick={() => appStore.getState().patchProject({ scriptSource: id })}
                    className={
                        source === id
                            ? "rounded-md bg-surface-2 px-3 py-1 font-medium"
                            : "rounded-md px-3 py-1 text-muted"
                    }
                >
                    {label}
                </button>
            ))}
        </div>
    );
}
