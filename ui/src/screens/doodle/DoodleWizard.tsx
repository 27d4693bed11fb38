// The five steps of a new doodle video: the words, the board and hand (with a sample board drawn
// live), the video's shape and voice, the captions, and the pictures.
import { useEffect, useState } from "react";
import { useStore } from "zustand";
import type { BoardLook } from "../../draw/board/boardTypes";
import { DRAWN_STYLES } from "../../plan/board/prompts";
import type { Project } from "../../project/document";
import { appStore } from "../../store/instance";
import { IMAGE_STYLES } from "../../tables/styles";
import { createDoodleBoards } from "../../wiring/doodle";
import { CaptionPanel } from "../script/CaptionSettings";
import { SourceSwitch } from "../script/ScriptBox";
import { ImagePicker } from "../style/EnginePickers";
import { Button, Eyebrow, Warning, cx } from "../shell/kit";
import { VoicePicker } from "../voice/VoicePicker";
import { HostChoice } from "../wizard/Wizard";
import { VoiceoverPanel } from "../voiceover/VoiceoverPanel";
import { BoardPreview, useLoop } from "./BoardPreview";
import { newDoodle } from "./DoodleHome";
import {
    BOARD_SETTINGS,
    boardSettingStored,
    boardSettingsShown,
    boardSettingValue,
    sampleBoard,
    WIZARD_STEPS,
    type BoardSettingRow,
} from "./doodleScreens";

type Look = BoardLook & { sounds?: string };

/** A labelled list of choices, each with what it does when it says. */
function Choice(props: {
    label: string;
    value: string;
    options: readonly (readonly [string, string, string?])[];
    onChange: (v: string) => void;
    wide?: boolean;
}) {
    const hint = props.options.find(([v]) => v === props.value)?.[2];
    const select = (
        <label className={cx("flex items-center gap-3 text-sm", props.wide && "justify-between")}>
            <span>{props.label}</span>
            <select
                aria-label={props.label}
                value={props.value}
                title={hint}
                onChange={(e) => props.onChange(e.target.value)}
                className="rounded-lg border border-border bg-surface px-2 py-1"
            >
                {props.options.map(([value, label, what]) => (
                    <option key={value} value={value} title={what}>
                        {label}
                    </option>
                ))}
            </select>
        </label>
    );
    if (!hint) return select;
    return (
        <div className="flex flex-col gap-0.5" data-setting={props.label}>
            {select}
            <p className="text-xs text-muted" data-hint>
                {hint}
            </p>
        </div>
    );
}

/** A row of choices of one board setting, with what the chosen value does. */
export function BoardSetting({ project, setting }: { project: Project; setting: BoardSettingRow }) {
    const look = (project.whiteboard ?? {}) as Record<string, unknown>;
    return (
        <Choice
            wide
            label={setting.label}
            value={boardSettingValue(look, setting)}
            options={setting.values}
            onChange={(v) =>
                appStore.getState().patchProject({
                    whiteboard: { ...(project.whiteboard ?? {}), [setting.key]: boardSettingStored(setting, v) },
                })
            }
        />
    );
}

function WordsStep({ project }: { project: Project }) {
    return (
        <div className="flex flex-col gap-3">
            <input
                aria-label="Name"
                placeholder="Name (optional)"
                value={project.title}
                onChange={(e) => appStore.getState().patchProject({ title: e.target.value })}
                className="rounded-lg border border-border bg-surface px-3 py-2"
            />
            <SourceSwitch project={project} />
            {project.scriptSource === "voiceover" ? (
                <VoiceoverPanel project={project} />
            ) : (
                <textarea
                    id="doodle-script"
                    aria-label="Script"
                    placeholder="Paste or write what the video says."
                    value={project.script}
                    onChange={(e) => appStore.getState().patchProject({ script: e.target.value, scriptSource: "text" })}
                    className="min-h-64 rounded-lg border border-border bg-surface p-3"
                />
            )}
        </div>
    );
}

function BoardStep({ project }: { project: Project }) {
    const t = useLoop(7);
    const look = (project.whiteboard ?? {}) as Look;
    const { sounds: _s, ...drawn } = look;
    return (
        <div className="grid grid-cols-2 items-start gap-6">
            <BoardPreview inputs={sampleBoard(drawn, project.aspectRatio === "9:16")} t={t} label="Sample board" />
            <div className="flex flex-col gap-2">
                {boardSettingsShown(look, true).map((s) => (
                    <BoardSetting key={s.key} project={project} setting={s} />
                ))}
            </div>
        </div>
    );
}

function VideoStep({ project }: { project: Project }) {
    return (
        <div className="flex flex-col gap-4">
            <div className="flex gap-2" role="group" aria-label="Shape">
                {(["16:9", "9:16"] as const).map((r) => (
                    <Button
                        key={r}
                        tone={project.aspectRatio === r ? "primary" : "plain"}
                        onClick={() => appStore.getState().patchProject({ aspectRatio: r })}
                    >
                        {r}
                    </Button>
                ))}
            </div>
            {project.scriptSource === "voiceover" ? (
                <p className="text-muted">Your recording is the narration, so no voice is made.</p>
            ) : (
                <VoicePicker project={project} sliders="rate" />
            )}
            <HostChoice p={project} />
            <BoardSetting project={project} setting={BOARD_SETTINGS.find((s) => s.key === "sounds")!} />
        </div>
    );
}

/** The picture style, drawn styles first, and whether the same characters come back on every board. */
export function PictureStyle({ project, cast = false }: { project: Project; cast?: boolean }) {
    const drawnFirst = [
        ...IMAGE_STYLES.filter((s) => DRAWN_STYLES.includes(s.id)),
        ...IMAGE_STYLES.filter((s) => !DRAWN_STYLES.includes(s.id)),
    ];
    const names = (project.cast ?? []).map((c) => c.name.trim()).filter(Boolean);
    return (
        <>
            <Choice
                label="Style"
                value={project.imageStyle}
                options={drawnFirst.map((s) => [s.id, s.label])}
                onChange={(v) => appStore.getState().patchProject({ imageStyle: v })}
            />
            <label className="flex items-center gap-2 text-sm">
                <input
                    type="checkbox"
                    checked={project.consistency === true}
                    onChange={(e) => appStore.getState().patchProject({ consistency: e.target.checked })}
                />
                Same characters on every board
                {cast && project.consistency && names.length > 0 && (
                    <span className="text-muted" id="board-cast">
                        ({names.join(", ")})
                    </span>
                )}
            </label>
        </>
    );
}

function PicturesStep({ project }: { project: Project }) {
    return (
        <div className="flex flex-col gap-4">
            <PictureStyle project={project} />
            <ImagePicker project={project} />
        </div>
    );
}

export function DoodleWizard() {
    const project = useStore(appStore, (s) => s.project);
    const [step, setStep] = useState(0);
    const [error, setError] = useState<string | undefined>();
    const [busy, setBusy] = useState<string | undefined>();
    // Reached from the dashboard without a project: start one.
    useEffect(() => {
        if (!appStore.getState().project || appStore.getState().project?.origin !== "whiteboard") void newDoodle();
    }, []);
    if (!project || project.origin !== "whiteboard") return <div data-screen="doodle-wizard" />;
    const wordsSaid = project.scriptSource === "voiceover" ? (project.voiceover?.transcript ?? "") : project.script;
    const hasSource = wordsSaid.trim() !== "";
    const cancel = async () => {
        try {
            await appStore.getState().deleteProject(project.id);
        } catch {
            // A video never saved has no folder: nothing to remove.
        }
        appStore.getState().cancelWizard();
    };
    const create = async () => {
        setError(undefined);
        try {
            const why = await createDoodleBoards(setBusy);
            if (why) setError(why);
        } catch (e) {
            setError(e instanceof Error ? e.message : String(e));
        } finally {
            setBusy(undefined);
        }
    };
    const last = step === WIZARD_STEPS.length - 1;
    return (
        <div className="mx-auto flex max-w-5xl flex-col gap-6 p-8" data-screen="doodle-wizard">
            <nav className="flex gap-2" aria-label="Steps">
                {WIZARD_STEPS.map((s, i) => (
                    <button
                        key={s.title}
                        type="button"
                        disabled={i > 0 && !hasSource}
                        aria-current={i === step ? "step" : undefined}
                        onClick={() => setStep(i)}
                        className={cx(
                            "rounded-lg px-3 py-1.5 text-sm",
                            i === step ? "bg-surface-2 font-medium" : "text-muted",
                        )}
                    >
                        {i + 1}. {s.title}
                    </button>
                ))}
            </nav>
            <header>
                <Eyebrow>{WIZARD_STEPS[step]!.title}</Eyebrow>
                <h1 className="font-display mt-1 text-2xl font-semibold">{WIZARD_STEPS[step]!.question}</h1>
            </header>
            {step === 0 && <WordsStep project={project} />}
            {step === 1 && <BoardStep project={project} />}
            {step === 2 && <VideoStep project={project} />}
            {step === 3 && <CaptionPanel project={project} words={wordsSaid.split(/\s+/u).slice(0, 12)} />}
            {step === 4 && <PicturesStep project={project} />}
            {error && (
                <div id="doodle-wizard-error">
                    <Warning>{error}</Warning>
                </div>
            )}
            <footer className="flex justify-between">
                <Button onClick={() => void cancel()}>Cancel</Button>
                <div className="flex gap-2">
                    {step > 0 && <Button onClick={() => setStep(step - 1)}>Back</Button>}
                    {last ? (
                        <Button
                            tone="primary"
                            id="doodle-create"
                            disabled={!hasSource || !!busy}
                            onClick={() => void create()}
                        >
                            {busy ?? "Create video"}
                        </Button>
                    ) : (
                        <Button tone="primary" id="doodle-next" disabled={!hasSource} onClick={() => setStep(step + 1)}>
                            Next
                        </Button>
                    )}
                </div>
            </footer>
        </div>
    );
}
