// The Visuals stage's tools in its side panel: where pictures come from (the image and stock pickers), which scenes
// show, aiming the camera, the words and marks, atmosphere, cutting the video and redrawing the graphics. Each shows a note after running, a spinner while busy, and is disabled while an automatic
// run fills visuals.

import { useState, type ReactNode } from "react";
import { inWindow } from "../../bridge/api";
import type { Project } from "../../project/document";
import { CUT_STYLES, EDITING_LEVELS, type EditedProject } from "../../plan/editorCuts";
import { ImagePicker, StockPicker } from "../style/EnginePickers";
import { setConsistency } from "../style/enginesModel";
import { appStore } from "../../store/instance";
import { MARKS_SETTINGS, marksSetting } from "../../draw/marks/markKinds";
import { ATMOS_SETTINGS, atmosSetting } from "../../tables/atmospheres";
import { addAtmosphere, aimTheCamera, cutAndDrawWipes, drawTheMarks, redrawGraphics } from "../../wiring/visualsTools";
import { Button, Chip } from "../shell/kit";
import { aimNote, cutsHint, cutsNote, placedNote, redrawNote, shownScenes } from "./visualsModel";

const OUTSIDE = "This tool runs in the Lumarro desktop application.";

function Tool({ title, children }: { title: string; children: ReactNode }) {
    return (
        <section className="flex flex-col gap-2 rounded-xl border border-border bg-surface p-4" aria-label={title}>
            <h3 className="font-display font-semibold">{title}</h3>
            {children}
        </section>
    );
}

const select = "rounded-md border border-border bg-surface-2 px-2 py-1 text-sm";

export function VisualsTools({
    project,
    locked,
    filter,
    onFilter,
    onError,
    onOpenCast,
}: {
    project: Project;
    locked: boolean;
    filter: "all" | "missing";
    onFilter: (f: "all" | "missing") => void;
    onError: (text: string | undefined) => void;
    onOpenCast: () => void;
}) {
    const [busy, setBusy] = useState<string | undefined>();
    const [notes, setNotes] = useState<Record<string, string[]>>({});
    const edited = project as EditedProject;
    const run = async (tool: string, work: () => Promise<string[]>) => {
        if (!inWindow()) return setNotes((n) => ({ ...n, [tool]: [OUTSIDE] }));
        setBusy(tool);
        try {
            const out = await work();
            setNotes((n) => ({ ...n, [tool]: out }));
        } catch (e) {
            onError(e instanceof Error ? e.message : String(e));
        } finally {
            setBusy(undefined);
        }
    };
    const [step, setStep] = useState<string | undefined>();
    const cut = () =>
        run("cuts", async () => {
            const out = await cutAndDrawWipes(setStep);
            setStep(undefined);
            if (!out) return [];
            const now = appStore.getState().project as EditedProject | undefined;
            return [
                cutsNote(out.result, now?.editing ?? "normal", out.same),
                cutsHint(out.result, now?.editStyle ?? "auto", out.same),
            ];
        });
    const redraw = () =>
        run("graphics", async () => {
            const out = await redrawGraphics((i, n) => setStep(`Redrawing ${i} of ${n}…`));
            setStep(undefined);
            return [
                redrawNote(
                    out.n,
                    out.failed,
                    out.failed.some((f) => f.kind === "photo treatment"),
                ),
            ];
        });
    const aim = () =>
        run("camera", async () => {
            setStep(undefined);
            const out = await aimTheCamera((i, n) => setStep(`Looking at pictures: ${i} of ${n}…`));
            setStep(undefined);
            return aimNote(out.aimed, out.error);
        });
    const marks = () =>
        run("marks", async () => {
            const out = await drawTheMarks(setStep);
            setStep(undefined);
            if (out.error) onError(out.error);
            return [placedNote("Words & marks", out.n, out.kept)];
        });
    const atmosphere = () =>
        run("atmos", async () => {
            const out = await addAtmosphere(setStep);
            setStep(undefined);
            return [placedNote("Atmosphere", out.n, out.kept)];
        });
    const often = (id: string, value: string, options: readonly { id: string; note: string }[], field: string) => (
        <label className="flex flex-col gap-1 text-sm">
            <span className="text-xs text-muted">How often</span>
            <select
                id={id}
                className={select}
                value={value}
                disabled={locked}
                onChange={(e) => appStore.getState().patchProject({ [field]: e.target.value } as Partial<Project>)}
            >
                {options.map((o) => (
                    <option key={o.id} value={o.id} title={o.note}>
                        {o.id.charAt(0).toUpperCase() + o.id.slice(1)}
                    </option>
                ))}
            </select>
            <span className="text-xs text-muted">{options.find((o) => o.id === value)?.note}</span>
        </label>
    );
    const consistent = (on: boolean) => {
        appStore.getState().patchProject(setConsistency(project, on));
        if (on) onOpenCast();
    };
    const note = (tool: string) =>
        (notes[tool] ?? []).map((line) => (
            <p key={line} className="text-xs text-muted" data-tool-note={tool}>
                {line}
            </p>
        ));
    const spinner = (tool: string) =>
        busy === tool && (
            <p className="text-xs" role="status">
                <span className="mr-1 inline-block animate-spin">◌</span>
                {step}
            </p>
        );
    const missing = shownScenes(project, "missing").length;
    return (
        <>
            <Tool title="Pictures from">
                <ImagePicker project={project} />
                <StockPicker project={project} />
                <label className="flex items-center gap-2 text-sm">
                    <input
                        type="checkbox"
                        checked={project.consistency === true}
                        disabled={locked}
                        onChange={(e) => consistent(e.target.checked)}
                    />
                    Consistent look
                </label>
            </Tool>
            <Tool title="Show">
                <div className="flex gap-2">
                    <Chip active={filter === "all"} onClick={() => onFilter("all")} count={project.scenes.length}>
                        All scenes
                    </Chip>
                    <Chip active={filter === "missing"} onClick={() => onFilter("missing")} count={missing}>
                        Needs a picture
                    </Chip>
                </div>
            </Tool>
            <Tool title="Camera">
                <Button id="aim-camera" disabled={locked || busy !== undefined} onClick={() => void aim()}>
                    Aim the camera
                </Button>
                {spinner("camera")}
                {note("camera")}
            </Tool>
            <Tool title="Marks">
                {often("marks-often", marksSetting(project.marks).id, MARKS_SETTINGS, "marks")}
                <Button id="draw-marks" disabled={locked || busy !== undefined} onClick={() => void marks()}>
                    Draw the marks
                </Button>
                {spinner("marks")}
                {note("marks")}
            </Tool>
            <Tool title="Atmosphere">
                {often(
                    "atmos-often",
                    atmosSetting(project.atmosphere).id,
                    ATMOS_SETTINGS.map((s) => ({ id: s.id, note: s.text })),
                    "atmosphere",
                )}
                <Button id="add-atmosphere" disabled={locked || busy !== undefined} onClick={() => void atmosphere()}>
                    Add atmosphere
                </Button>
                {spinner("atmos")}
                {note("atmos")}
            </Tool>
            <Tool title="Cuts">
                <label className="flex flex-col gap-1 text-sm">
                    <span className="text-xs text-muted">Editor&apos;s hand</span>
                    <select
                        className={select}
                        value={edited.editing ?? "normal"}
                        onChange={(e) =>
                            appStore.getState().patchProject({ editing: e.target.value } as Partial<Project>)
                        }
                    >
                        {EDITING_LEVELS.map((l) => (
                            <option key={l.id} value={l.id} title={l.hint}>
                                {l.label}
                            </option>
                        ))}
                    </select>
                </label>
                <label className="flex flex-col gap-1 text-sm">
                    <span className="text-xs text-muted">Style</span>
                    <select
                        className={select}
                        value={edited.editStyle ?? "auto"}
                        onChange={(e) =>
                            appStore.getState().patchProject({ editStyle: e.target.value } as Partial<Project>)
                        }
                    >
                        {CUT_STYLES.map((s) => (
                            <option key={s.id} value={s.id} title={s.hint}>
                                {s.label}
                            </option>
                        ))}
                    </select>
                </label>
                <Button id="cut-video" disabled={locked || busy !== undefined} onClick={() => void cut()}>
                    Cut the video
                </Button>
                {spinner("cuts")}
                {note("cuts")}
            </Tool>
            <Tool title="Graphics">
                <Button id="redraw-graphics" disabled={locked || busy !== undefined} onClick={() => void redraw()}>
                    Redraw graphics
                </Button>
                {spinner("graphics")}
                {note("graphics")}
            </Tool>
        </>
    );
}
