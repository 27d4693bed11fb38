// The story-marks panel: what is placed, the switches, placing the marks now and taking them all off.

import { useState } from "react";
import { useStore } from "zustand";
import { readNarrationList } from "../../script/lists";
import { appStore } from "../../store/instance";
import { Button } from "../shell/kit";
import { StoryMarkSwitches } from "./StoryMarkSwitches";
import { marksLine, placeMarksNow, takeMarksOff, TAKEN_OFF } from "./marksModel";

export function MarksPanel() {
    const project = useStore(appStore, (s) => s.project);
    const [open, setOpen] = useState(false);
    const [report, setReport] = useState<string | undefined>();
    if (!project) return null;
    const place = () => {
        const p = appStore.getState().project;
        if (!p) return;
        const out = placeMarksNow(p, readNarrationList);
        if (out.project) appStore.getState().patchProject({ scenes: out.project.scenes });
        setReport(out.report);
    };
    const takeOff = () => {
        const p = appStore.getState().project;
        if (!p) return;
        appStore.getState().patchProject({ scenes: takeMarksOff(p).scenes });
        setReport(TAKEN_OFF);
    };
    return (
        <section className="rounded-xl border border-border bg-surface p-4" aria-label="Story marks" id="marks-panel">
            <div className="flex items-center gap-2">
                <h3 className="font-display font-semibold">Story marks</h3>
                <Button className="ml-auto" tone="ghost" onClick={() => setOpen(!open)} aria-expanded={open}>
                    Edit
                </Button>
            </div>
            <p className="mt-1 text-sm text-muted" id="marks-line">
                {marksLine(project)}
            </p>
            {open && (
                <div className="mt-2 flex flex-col gap-2 text-sm">
                    <StoryMarkSwitches project={project} />
                    <div className="flex flex-wrap gap-2">
                        <Button onClick={place}>Place story marks now</Button>
                        <Button tone="ghost" onClick={takeOff}>
                            Take all off
                        </Button>
                    </div>
                </div>
            )}
            {report && (
                <p className="mt-2 text-sm" role="status">
                    {report}
                </p>
            )}
        </section>
    );
}
