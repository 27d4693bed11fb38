// The ten-step new-project wizard.

import { useVoiceLabel } from "../voice/useVoiceLabel";
import { countText } from "../../project/countText";
import { useEffect, useState } from "react";
import { useStore } from "zustand";
import { llm, projects } from "../../bridge/api";
import { dialogs } from "../../bridge/dialogs";
import { titleFromScript, type Project } from "../../project/document";
import { appStore } from "../../store/instance";
import { KEYS } from "../../store/storage";
import { fixLlmModel, llmModels, LLM_PROVIDERS } from "../../tables/models";

/** The keys of the language-model services. */
const LLM_KEYS = LLM_PROVIDERS.flatMap((x) => (x.key ? [x.key] : []));
/** The keys of every model the Models step picks: language, transcription and pictures. */
const MODEL_KEYS = [
    ...LLM_KEYS,
    ...[...TRANSCRIPTION_SERVICES, ...IMAGE_SERVICES].flatMap((x) => (x.key ? [x.key] : [])),
];
import { applyTemplate, templateDifferences } from "../../project/template";
import { CUSTOM_TEMPLATE, findTemplate, TEMPLATES } from "../../tables/templates";
import { HOST_PRESETS } from "../../tables/characters";
import { readOwnCharacters } from "../../store/ownLists";
import { Button, Warning, cx } from "../shell/kit";
import { buildScenes } from "../../script/building";
import { recordingPlan } from "../../script/recording";
import { SceneCutPanel } from "../script/SceneCutPanel";
import { ScriptBox, SourceSwitch } from "../script/ScriptBox";
import { LanguagePanel } from "../script/LanguagePanel";
import { CaptionPanel, GraphicsPanel } from "../script/CaptionSettings";
import { narrationMs } from "../../script/sentences";
import { splitScript } from "../../script/split";
import { guessTemplate } from "../../script/template";
import { numberedList } from "../../script/lists";
import { buildDeps } from "../project/ScriptStage";
import { VoiceoverPanel } from "../voiceover/VoiceoverPanel";
import { TranscriptionPicker, VisionPicker } from "../voice/Pickers";
import { SoundSettings } from "../voice/SettingsPanels";
import { resetVoiceoverProgress } from "../../script/importVoiceover";
import { AutoMode, PictureSources } from "../style/AutoMode";
import { DirectorSettings } from "../style/DirectorSettings";
import { ReHookChoice } from "../plan/StoryMarkSwitches";
import { LookPicker } from "../style/LookPicker";
import { StylePicker } from "../style/StylePicker";
import { setConsistency, showsImagePicker } from "../style/enginesModel";
import { useImageModels, useStockSources } from "../style/EnginePickers";
import { IMAGE_SERVICES, TRANSCRIPTION_SERVICES } from "../../tables/services";
import { useStoredKeys } from "../voice/useStoredKeys";
import {
    DIRECTOR_SWITCHES,
    flipSwitch,
    guessLine,
    hasSource,
    switchAllowed,
    switchOn,
    lengthText,
    nextLine,
    pictureEstimate,
    reviewKeyWarnings,
    reviewLine,
    llmKeyWarning,
    PLANNED_LIVE,
    stepLine,
    stepProgress,
    WIZARD_GROUPS,
    WIZARD_STEPS,
} from "./wizardModel";

interface Facts {
    scenes: string[];
    pictures: number;
    ms: number;
}

function factsOf(p: Project): Facts {
    if (p.scriptSource === "voiceover") {
        const vo = p.voiceover;
        const plan = vo ? recordingPlan(vo.transcript, vo.words, vo.durationMs) : [];
        return {
            scenes: plan.map((g) => g.narration),
            pictures: pictureEstimate(
                plan.map((g) => g.narration),
                plan.map((g) => g.endMs - g.startMs),
            ),
            ms: vo?.durationMs ?? 0,
        };
    }
    const scenes = p.script.trim() ? splitScript(p.script, p.chunkMode, p.targetScenes) : [];
    return { scenes, pictures: pictureEstimate(scenes), ms: scenes.reduce((a, s) => a + narrationMs(s), 0) };
}

function footerText(p: Project, f: Facts): string {
    if (!hasSource(p))
        return p.scriptSource === "voiceover" ? "Bring a recording to get started." : "Paste a script to get started.";
    const parts = [countText(f.scenes.length, "scene")];
    if (p.sourceMode !== "ai-director") parts.push(countText(f.pictures, "picture"));
    parts.push(p.aspectRatio);
    return parts.join(" · ") + (p.auto.enabled ? " · runs automatically" : "");
}

function Choice({
    active,
    onClick,
    title,
    text,
}: {
    active: boolean;
    onClick: () => void;
    title: string;
    text?: string;
}) {
    return (
        <button
            type="button"
            aria-pressed={active}
            onClick={onClick}
            className={cx(
                "flex flex-col gap-1 rounded-xl border p-4 text-left",
                active ? "border-fg bg-surface-2" : "border-border bg-surface hover:bg-surface-2",
            )}
        >
            <span className="font-medium">{title}</span>
            {text && <span className="text-sm text-muted">{text}</span>}
        </button>
    );
}

function ScriptStep({ p }: { p: Project }) {
    return (
        <div className="flex flex-col gap-4">
            <SourceSwitch project={p} />
            {p.scriptSource === "voiceover" ? <VoiceoverPanel project={p} /> : <ScriptBox project={p} />}
            {p.scriptSource !== "voiceover" && <SceneCutPanel project={p} />}
        </div>
    );
}

function TemplateStep({ p }: { p: Project }) {
    const text = p.scriptSource === "voiceover" ? (p.voiceover?.transcript ?? "") : p.script;
    const guess = guessTemplate(text);
    const label = guess ? (guess.label ?? TEMPLATES.find((t) => t.id === guess.template)?.label ?? guess.template) : "";
    const line = guessLine(guess, numberedList(text), p.template, label);
    const picked = findTemplate(p.template);
    // A template presets the project's settings; "Your own settings" keeps them and only forgets the template.
    const choose = (id: string | undefined) => {
        const cur = appStore.getState().project;
        if (!cur) return;
        if (id === undefined) appStore.getState().patchProject({ template: undefined });
        else {
            const next = applyTemplate(cur, id, readOwnCharacters(appStore.prefs));
            appStore.getState().patchProject({ ...next, host: next.host });
        }
    };
    return (
        <div className="flex flex-col gap-3">
            {line && (
                <div className="flex items-center gap-3 text-sm text-muted" data-guess={guess?.template ?? ""}>
                    <p>{line.text}</p>
                    {line.offer && guess && <Button onClick={() => choose(guess.template)}>Use {label}</Button>}
                </div>
            )}
            <div className="grid grid-cols-3 gap-3">
                <Choice
                    active={!p.template}
                    onClick={() => choose(undefined)}
                    title={CUSTOM_TEMPLATE.label}
                    text={CUSTOM_TEMPLATE.blurb}
                />
                {TEMPLATES.map((t) => (
                    <Choice
                        key={t.id}
                        active={p.template === t.id}
                        onClick={() => choose(t.id)}
                        title={t.label}
                        text={t.blurb}
                    />
                ))}
            </div>
            <DirectorSwitches p={p} />
            {picked && templateDifferences(p).length > 0 && (
                <div>
                    <Button onClick={() => choose(picked.id)}>Reset to {picked.label}</Button>
                </div>
            )}
        </div>
    );
}

/** What the Director will choose: one switch per kind of choice, re-hooks with how often. */
function DirectorSwitches({ p }: { p: Project }) {
    const flip = (id: string) => appStore.getState().patchProject(flipSwitch(p, id));
    return (
        <section
            className="flex flex-col gap-2 rounded-xl border border-border bg-surface p-4 text-sm"
            data-panel="director-switches"
        >
            <h3 className="font-medium">What the Director will choose</h3>
            <div className="grid grid-cols-2 gap-2">
                {DIRECTOR_SWITCHES.map((sw) => (
                    <label key={sw.id} className="flex items-center gap-2">
                        <input
                            type="checkbox"
                            data-switch={sw.id}
                            checked={switchOn(p, sw.id)}
                            disabled={!switchAllowed(p, sw.id)}
                            onChange={() => flip(sw.id)}
                        />
                        {sw.label}
                    </label>
                ))}
            </div>
            {switchOn(p, "reHooks") && <ReHookChoice project={p} disabled={p.chunkMode === "manual"} />}
        </section>
    );
}

function BuildStep({ p }: { p: Project }) {
    const manual = p.chunkMode === "manual";
    const set = (sourceMode: Project["sourceMode"]) => appStore.getState().patchProject({ sourceMode });
    return (
        <div className="flex flex-col gap-3">
            <div className="grid grid-cols-2 gap-3">
                <Choice
                    active={p.sourceMode !== "ai-director"}
                    onClick={() => set(p.sourceMode === "ai-director" ? "ai-image" : p.sourceMode)}
                    title="One visual per scene"
                />
                <Choice
                    active={p.sourceMode === "ai-director"}
                    onClick={() => !manual && set("ai-director")}
                    title="AI Director"
                />
            </div>
            {manual && (
                <p className="text-sm text-muted">
                    The director is unavailable while scenes are cut manually — a manual cut is one visual per scene by
                    definition, so there would be no shots for it to plan. Set the scene cut back to Auto on the first
                    step to use it.
                </p>
            )}
            {p.sourceMode === "ai-director" && <DirectorSettings project={p} />}
            <AutoMode project={p} />
        </div>
    );
}

const PICTURE_SOURCES: [Project["sourceMode"], string][] = [
    ["ai-image", "AI pictures"],
    ["stock-image", "Stock photos"],
    ["stock-video", "Stock clips"],
];

function FrameStep({ p }: { p: Project }) {
    const set = (fields: Partial<Project>) => appStore.getState().patchProject(fields);
    return (
        <div className="flex flex-col gap-4">
            <div className="grid grid-cols-2 gap-3">
                <Choice
                    active={p.aspectRatio === "16:9"}
                    onClick={() => set({ aspectRatio: "16:9" })}
                    title="16:9 Horizontal"
                />
                <Choice
                    active={p.aspectRatio === "9:16"}
                    onClick={() => set({ aspectRatio: "9:16" })}
                    title="9:16 Vertical"
                />
            </div>
            {p.sourceMode !== "ai-director" && (
                <div className="grid grid-cols-3 gap-3" data-panel="picture-source">
                    {PICTURE_SOURCES.map(([id, title]) => (
                        <Choice
                            key={id}
                            active={p.sourceMode === id}
                            onClick={() => set({ sourceMode: id })}
                            title={title}
                        />
                    ))}
                </div>
            )}
        </div>
    );
}

const HOST_PLACES: [string | undefined, string, string][] = [
    [undefined, "The Director picks", "Placed scene by scene where it fits the pictures"],
    ["left", "Left", "Beside the pictures, on the left"],
    ["right", "Right", "Beside the pictures, on the right"],
    ["center", "Centre", "In front of the pictures, in the middle"],
    ["corner", "Corner", "Small, in a lower corner"],
];

/** The channel host of the Visual style step: none or a character, where it stands and when it appears. */
export function HostChoice({ p }: { p: Project }) {
    const own = readOwnCharacters(appStore.prefs);
    const characters = [...own, ...HOST_PRESETS];
    const host = p.host;
    const set = (next: Project["host"]) => appStore.getState().patchProject({ host: next });
    return (
        <div className="mt-6 flex flex-col gap-3 text-sm" data-panel="host">
            <h3 className="font-medium">Channel host</h3>
            <select
                aria-label="Channel host"
                value={host?.characterId ?? ""}
                className="w-64 rounded-lg border border-border bg-surface px-2 py-1"
                onChange={(e) =>
                    set(e.target.value ? { ...(host ?? { place: "left" }), characterId: e.target.value } : undefined)
                }
            >
                <option value="">No host</option>
                {characters.map((c) => (
                    <option key={c.id} value={c.id}>
                        {c.name}
                    </option>
                ))}
            </select>
            {host && (
                <>
                    <div className="grid grid-cols-5 gap-2">
                        {HOST_PLACES.map(([place, title, text]) => {
                            const active =
                                place === undefined
                                    ? host.placeBy === "director"
                                    : host.placeBy !== "director" && host.place === place;
                            const choose = () =>
                                set(
                                    place === undefined
                                        ? { ...host, placeBy: "director" }
                                        : { ...host, place, placeBy: undefined },
                                );
                            return <Choice key={title} active={active} onClick={choose} title={title} text={text} />;
                        })}
                    </div>
                    <div className="grid grid-cols-2 gap-2">
                        <Choice
                            active={host.appears !== "always"}
                            onClick={() => set({ ...host, appears: undefined })}
                            title="The Director decides"
                        />
                        <Choice
                            active={host.appears === "always"}
                            onClick={() => set({ ...host, appears: "always" })}
                            title="Every scene"
                        />
                    </div>
                </>
            )}
        </div>
    );
}

/** The installed Ollama models as the native side lists them ({id, label}). */
function ollamaChoices(list: unknown): { id: string; label: string }[] {
    if (!Array.isArray(list)) return [];
    return list.flatMap((m) => {
        const r = m as { id?: unknown; label?: unknown };
        return typeof r.id === "string" ? [{ id: r.id, label: typeof r.label === "string" ? r.label : r.id }] : [];
    });
}

function ModelsStep({ p }: { p: Project }) {
    const [ollama, setOllama] = useState<{ id: string; label: string }[]>([]);
    useEffect(() => {
        let live = true;
        llm.listOllamaModels()
            .then((list) => live && setOllama(ollamaChoices(list)))
            .catch(() => undefined);
        return () => {
            live = false;
        };
    }, []);
    const providers = LLM_PROVIDERS.map((prov) => ({
        id: prov.id,
        label: prov.id === "ollama" ? "Ollama (offline)" : prov.label,
    }));
    const models = p.llm.provider === "ollama" ? ollama : llmModels(p.llm.provider);
    const keyWarning = llmKeyWarning(p, useStoredKeys(LLM_KEYS));
    const pickProvider = (provider: string) =>
        appStore.getState().patchProject({
            llm: { provider, model: provider === "ollama" ? (ollama[0]?.id ?? "") : fixLlmModel(provider, "") },
        });
    return (
        <div className="flex flex-col gap-3 text-sm">
            <label className="flex items-center gap-2">
                Prompt model
                <select
                    value={p.llm.provider}
                    onChange={(e) => pickProvider(e.target.value)}
                    className="min-w-0 rounded-lg border border-border bg-surface px-2 py-1"
                >
                    {providers.map((x) => (
                        <option key={x.id} value={x.id}>
                            {x.label}
                        </option>
                    ))}
                </select>
                <select
                    value={p.llm.model}
                    onChange={(e) => appStore.getState().patchProject({ llm: { ...p.llm, model: e.target.value } })}
                    className="min-w-0 rounded-lg border border-border bg-surface px-2 py-1"
                >
                    {models.map((m) => (
                        <option key={m.id} value={m.id}>
                            {m.label}
                        </option>
                    ))}
                </select>
            </label>
            {keyWarning && (
                <p className="text-xs text-danger" data-llm-key-warning>
                    {keyWarning}
                </p>
            )}
            <VisionPicker project={p} />
            <TranscriptionPicker project={p} />
            <section className="flex flex-col gap-2" data-panel="auto-sources">
                <h3 className="font-medium">Picture sources for auto mode</h3>
                <PictureSources project={p} />
                {showsImagePicker(p) && (
                    <label className="flex items-center gap-2">
                        <input
                            type="checkbox"
                            data-switch="consistency"
                            checked={p.consistency === true}
                            onChange={(e) => appStore.getState().patchProject(setConsistency(p, e.target.checked))}
                        />
                        Consistent characters
                    </label>
                )}
            </section>
        </div>
    );
}

function AudioStep({ p }: { p: Project }) {
    return <SoundSettings project={p} />;
}

/** The Captions step: language on screen, the captions and the motion-graphics look. */
function CaptionsStep({ p, f }: { p: Project; f: Facts }) {
    const words = (f.scenes[0] ?? "").split(/\s+/u).filter(Boolean);
    const sample = words.length > 0 ? words : ["Your", "captions", "appear", "here"];
    return (
        <div className="flex flex-col gap-4">
            <LanguagePanel project={p} />
            <CaptionPanel project={p} words={sample} />
            <GraphicsPanel project={p} text={sample.slice(0, 6).join(" ")} />
        </div>
    );
}

function ReviewStep({ p, f, go }: { p: Project; f: Facts; go: (step: number) => void }) {
    const voice = useVoiceLabel(p.voice);
    const imageModel = useImageModels(p.auto.imageProvider)?.find((m) => m.id === p.auto.imageModel)?.label;
    const warnings = reviewKeyWarnings(p, useStoredKeys(MODEL_KEYS), useStockSources(p));
    const models = WIZARD_STEPS.findIndex((s) => s.id === "models");
    return (
        <div className="flex flex-col gap-4">
            <label className="flex flex-col gap-1 text-sm">
                Title
                <input
                    value={p.title}
                    onChange={(e) => appStore.getState().patchProject({ title: e.target.value })}
                    placeholder="Untitled video — named after the first line if you leave it blank"
                    className="rounded-lg border border-border bg-surface px-3 py-2"
                    aria-label="Title"
                />
            </label>
            <div className="grid grid-cols-3 gap-3 text-sm">
                <div className="rounded-xl border border-border bg-surface p-3">
                    <div className="text-xs text-muted">Scenes</div>
                    {f.scenes.length}
                </div>
                <div className="rounded-xl border border-border bg-surface p-3">
                    <div className="text-xs text-muted">Pictures</div>
                    {p.sourceMode === "ai-director" ? PLANNED_LIVE : `${f.pictures} — one provider call each`}
                </div>
                <div className="rounded-xl border border-border bg-surface p-3">
                    <div className="text-xs text-muted">
                        {p.scriptSource === "voiceover" ? "Narration" : "Estimate"}
                    </div>
                    {lengthText(f.ms)}
                </div>
            </div>
            {warnings.length > 0 && (
                <Warning>
                    <div className="flex items-start gap-3" id="review-key-warnings">
                        <ul className="flex flex-1 flex-col gap-1">
                            {warnings.map((w) => (
                                <li key={w}>{w}</li>
                            ))}
                        </ul>
                        <Button tone="ghost" onClick={() => go(models)}>
                            Change
                        </Button>
                    </div>
                </Warning>
            )}
            <ul
                id="review-steps"
                className="flex flex-col divide-y divide-border rounded-xl border border-border bg-surface"
            >
                {WIZARD_STEPS.slice(0, -1).map((s, i) => (
                    <li key={s.id} className="flex items-center justify-between px-4 py-2 text-sm">
                        <span className="w-40">{s.title}</span>
                        <span className="flex-1 text-muted">{reviewLine(s.id, p, voice, imageModel)}</span>
                        <Button tone="ghost" onClick={() => go(i)}>
                            Change
                        </Button>
                    </li>
                ))}
            </ul>
        </div>
    );
}

function Summary({ p, f }: { p: Project; f: Facts }) {
    const voice = useVoiceLabel(p.voice);
    return (
        <aside className="flex flex-col gap-2 rounded-xl border border-border bg-surface p-4 text-sm" data-summary>
            <div className="text-xs font-semibold tracking-widest text-muted uppercase">Your video</div>
            <div>{countText(f.scenes.length, "scene")}</div>
            <div>{p.sourceMode === "ai-director" ? "Planned live" : countText(f.pictures, "picture")}</div>
            <div>{lengthText(f.ms)}</div>
            <div>{p.sourceMode === "ai-director" ? "AI Director" : "One visual per scene"}</div>
            <div>{p.scriptSource === "voiceover" ? "Your recording" : voice}</div>
            <div>{p.music.enabled ? "Music on" : "No music"}</div>
            <div>{p.auto.enabled ? "Auto mode on" : "Step by step"}</div>
            <div className="rounded bg-black px-2 py-1 text-center text-white">
                {f.scenes[0]
                    ?.split(/\s+/u)
                    .slice(0, p.caption.wordsPerCaption ?? 3)
                    .join(" ") || "Your captions"}
            </div>
        </aside>
    );
}

export function Wizard() {
    const p = useStore(appStore, (s) => s.project);
    const [step, setStep] = useState(0);
    const [reached, setReached] = useState(0);
    const [creating, setCreating] = useState<string | undefined>();
    const [error, setError] = useState<string | undefined>();
    const [hasDefaults, setHasDefaults] = useState(() => appStore.prefs.get(KEYS.wizardDefaults) !== null);
    // A new wizard starts without the progress or error of an earlier recording.
    useEffect(() => resetVoiceoverProgress(), []);
    if (!p) return null;
    const f = factsOf(p);
    const source = hasSource(p);
    const recording = p.scriptSource === "voiceover";
    const go = (n: number) => {
        setStep(n);
        setReached((r) => Math.max(r, n));
    };
    const create = async () => {
        setError(undefined);
        if (!source) {
            setError(
                recording
                    ? "Bring a recording first — it is the source for every scene."
                    : "Paste a script first — it is the source for every scene.",
            );
            setStep(0);
            return;
        }
        setCreating(recording ? "Cutting the recording…" : "Cutting the script…");
        try {
            if (!(await appStore.getState().startWizardProject())) return;
            const cur = appStore.getState().project!;
            await buildScenes(buildDeps, cur);
            const after = appStore.getState().project;
            if (after?.id === cur.id && !after.title.trim())
                appStore.getState().patchProject({ title: titleFromScript(after.script) });
        } catch (e) {
            setError(e instanceof Error ? e.message : String(e));
        } finally {
            setCreating(undefined);
        }
    };
    const cancel = async () => {
        if (p.voiceover) {
            const discard = await dialogs.confirm(
                "It was copied into this project's folder and transcribed. Leaving now deletes both, and the transcription would have to run again.",
                {
                    title: "Discard the recording you imported?",
                    kind: "warning",
                    okLabel: "Discard",
                    cancelLabel: "Keep editing",
                },
            );
            if (!discard) return;
        }
        const id = p.id;
        appStore.getState().cancelWizard();
        await projects.delete(id).catch(() => undefined);
    };
    const cur = WIZARD_STEPS[step]!;
    const last = step === WIZARD_STEPS.length - 1;
    const createLabel = p.auto.enabled ? "Create & auto generate" : "Create project";
    const pct = stepProgress(step);
    return (
        <div className="flex h-full" data-screen="wizard">
            <aside className="flex w-60 shrink-0 flex-col gap-4 border-r border-border bg-surface p-4">
                {WIZARD_GROUPS.map((g) => (
                    <div key={g}>
                        <div className="text-xs font-semibold tracking-widest text-muted uppercase">{g}</div>
                        {WIZARD_STEPS.map(
                            (s, i) =>
                                s.group === g && (
                                    <button
                                        key={s.id}
                                        type="button"
                                        disabled={i > reached}
                                        onClick={() => go(i)}
                                        data-step={s.id}
                                        className={cx(
                                            "mt-1 flex w-full flex-col rounded-lg px-2 py-1 text-left disabled:opacity-40",
                                            i === step && "bg-surface-2",
                                        )}
                                    >
                                        <span className="text-sm font-medium">{s.title}</span>
                                        <span className="text-xs text-muted">{s.subtitle}</span>
                                    </button>
                                ),
                        )}
                    </div>
                ))}
                <div className="flex-1" />
                {hasDefaults && (
                    <button
                        type="button"
                        className="text-xs text-muted underline"
                        onClick={() => {
                            appStore.prefs.remove(KEYS.wizardDefaults);
                            setHasDefaults(false);
                        }}
                    >
                        Reset to app defaults
                    </button>
                )}
                <Button id="wizard-cancel" tone="ghost" onClick={() => void cancel()}>
                    Cancel
                </Button>
            </aside>
            <div className="flex min-w-0 flex-1 flex-col">
                <div className="flex-1 overflow-auto p-8">
                    <div className="flex items-center gap-4">
                        <svg viewBox="0 0 36 36" className="h-10 w-10" aria-label={`${pct}%`} role="img">
                            <circle
                                cx="18"
                                cy="18"
                                r="15.9"
                                fill="none"
                                stroke="rgb(var(--c-border))"
                                strokeWidth="3"
                            />
                            <circle
                                cx="18"
                                cy="18"
                                r="15.9"
                                fill="none"
                                stroke="rgb(var(--c-accent))"
                                strokeWidth="3"
                                strokeDasharray={`${pct} 100`}
                                transform="rotate(-90 18 18)"
                            />
                        </svg>
                        <div>
                            <div className="text-xs text-muted" id="step-line">
                                {stepLine(step)}
                            </div>
                            <h1 className="font-display text-2xl font-semibold">{cur.heading}</h1>
                        </div>
                        <div className="ml-auto text-xs text-muted">{nextLine(step)}</div>
                    </div>
                    <p className="mt-2 max-w-2xl text-sm text-muted">{cur.lede}</p>
                    <div
                        className={cx(
                            "mt-6 grid gap-6",
                            cur.id !== "captions" && cur.id !== "review"
                                ? "grid-cols-[minmax(0,1fr)_260px]"
                                : "grid-cols-1",
                        )}
                    >
                        <div className="min-w-0">
                            {cur.id === "script" && <ScriptStep p={p} />}
                            {cur.id === "template" && <TemplateStep p={p} />}
                            {cur.id === "build" && <BuildStep p={p} />}
                            {cur.id === "frame" && <FrameStep p={p} />}
                            {cur.id === "style" && (
                                <>
                                    <StylePicker project={p} />
                                    <HostChoice p={p} />
                                </>
                            )}
                            {cur.id === "colour" && <LookPicker project={p} />}
                            {cur.id === "models" && <ModelsStep p={p} />}
                            {cur.id === "audio" && <AudioStep p={p} />}
                            {cur.id === "captions" && <CaptionsStep p={p} f={f} />}
                            {cur.id === "review" && <ReviewStep p={p} f={f} go={go} />}
                        </div>
                        {cur.id !== "captions" && cur.id !== "review" && <Summary p={p} f={f} />}
                    </div>
                    {error && (
                        <div className="mt-4">
                            <Warning>{error}</Warning>
                        </div>
                    )}
                </div>
                <footer className="flex items-center gap-3 border-t border-border bg-surface px-8 py-3">
                    <span className="text-sm text-muted" id="wizard-footer">
                        {footerText(p, f)}
                    </span>
                    <div className="flex-1" />
                    {step > 0 && <Button onClick={() => go(step - 1)}>Back</Button>}
                    {step > 0 && !last && source && (
                        <Button disabled={!!creating} onClick={() => void create()}>
                            Create now
                        </Button>
                    )}
                    {last ? (
                        <Button tone="primary" disabled={!!creating} onClick={() => void create()} id="create">
                            {creating ?? createLabel}
                        </Button>
                    ) : (
                        <Button
                            tone="primary"
                            disabled={step === 0 && !source}
                            title={step === 0 && !source ? "Bring a script or a recording first" : undefined}
                            onClick={() => go(step + 1)}
                            id="continue"
                        >
                            {creating ?? "Continue"}
                        </Button>
                    )}
                </footer>
            </div>
        </div>
    );
}
