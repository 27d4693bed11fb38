// The Script stage of an open project: the source, the scene cut, the settings tabs and Generate.

import { countText } from "../../project/countText";
import { useMemo, useState } from "react";
import { useStore } from "zustand";
import { audio, listen } from "../../bridge/api";
import { dialogs } from "../../bridge/dialogs";
import { appStore } from "../../store/instance";
import type { ScriptPanelTab } from "../../store/storage";
import { KEYS } from "../../store/storage";
import { Button, Warning, cx } from "../shell/kit";
import { generateFromSource, type BuildDeps } from "../../script/building";
import { systemClock } from "../../store/clock";
import { recordingPlan, type SliceAnswer } from "../../script/recording";
import { SceneCutPanel } from "../script/SceneCutPanel";
import { PLANNED_LIVE } from "../wizard/wizardModel";
import { ScriptBox, SourceSwitch } from "../script/ScriptBox";
import { wordCount } from "../../script/sentences";
import { splitScript } from "../../script/split";
import { pictureEstimate } from "../wizard/wizardModel";
import { VoiceoverPanel } from "../voiceover/VoiceoverPanel";
import { HearingSettings, SoundSettings } from "../voice/SettingsPanels";
import { AutoMode, PictureSources } from "../style/AutoMode";
import { DirectorSettings } from "../style/DirectorSettings";
import { LookPicker } from "../style/LookPicker";
import { StylePicker } from "../style/StylePicker";

const TABS: [ScriptPanelTab, string][] = [
    ["visuals", "Visuals"],
    ["audio", "Audio"],
    ["effects", "Look & FX"],
    ["ai", "AI & Auto"],
];

export const buildDeps: BuildDeps = {
    store: appStore,
    slice: (req) => audio.slice(req) as Promise<SliceAnswer[]>,
    listen,
    clock: systemClock,
};

export function ScriptStage() {
    const project = useStore(appStore, (s) => s.project);
    const [tab, setTabState] = useState<ScriptPanelTab>(() => appStore.prefs.scriptPanelTab());
    const [error, setError] = useState<string | undefined>();
    const [busy, setBusy] = useState(false);
    const recording = project?.scriptSource === "voiceover";
    const vo = project?.voiceover;
    const script = project?.script ?? "";
    const chunkMode = project?.chunkMode ?? "auto";
    const targetScenes = project?.targetScenes ?? 0;
    // The cut of a long script takes a while: it is made again only when the script or its cut settings change.
    const { plan, scenes, pictures } = useMemo(() => {
        const plan = recording && vo ? recordingPlan(vo.transcript, vo.words, vo.durationMs) : [];
        const scenes = recording
            ? plan.map((g) => g.narration)
            : script.trim()
              ? splitScript(script, chunkMode, targetScenes)
              : [];
        const pictures = pictureEstimate(scenes, recording ? plan.map((g) => g.endMs - g.startMs) : undefined);
        return { plan, scenes, pictures };
    }, [recording, vo, script, chunkMode, targetScenes]);
    if (!project) return null;
    const setTab = (t: ScriptPanelTab) => {
        appStore.prefs.set(KEYS.scriptPanelTab, t);
        setTabState(t);
    };
    const generate = async () => {
        setError(undefined);
        setBusy(true);
        try {
            const r = await generateFromSource(
                {
                    ...buildDeps,
                    confirm: (text) =>
                        dialogs.confirm(text, {
                            title: "Rebuild the scenes?",
                            kind: "warning",
                            okLabel: "Rebuild",
                            cancelLabel: "Cancel",
                        }),
                },
                project,
                plan.length,
                wordCount(project.script),
            );
            if (!r.ok && r.message) setError(r.message);
        } catch (e) {
            setError(e instanceof Error ? e.message : String(e));
        } finally {
            setBusy(false);
        }
    };
    return (
        <div className="grid grid-cols-[minmax(0,1fr)_320px] gap-6 p-6" data-stage="script">
            <div className="flex flex-col gap-4">
                <SourceSwitch project={project} />
                {recording ? <VoiceoverPanel project={project} /> : <ScriptBox project={project} />}
                {!recording && <SceneCutPanel project={project} />}
                {error && <Warning>{error}</Warning>}
                <footer className="flex items-center gap-3 text-sm text-muted">
                    <span>{countText(scenes.length, "scene")}</span>
                    <span>{project.sourceMode === "ai-director" ? PLANNED_LIVE : countText(pictures, "picture")}</span>
                    <span>{recording ? "narration" : "estimated"}</span>
                    <span>{project.aspectRatio}</span>
                    <div className="flex-1" />
                    <label className="flex items-center gap-2">
                        <input
                            type="checkbox"
                            checked={project.auto.enabled}
                            onChange={(e) =>
                                appStore
                                    .getState()
                                    .patchProject({ auto: { ...project.auto, enabled: e.target.checked } })
                            }
                        />
                        {project.auto.enabled ? "Builds the whole video" : "Step by step"}
                    </label>
                    <Button id="generate" tone="primary" disabled={busy} onClick={() => void generate()}>
                        Generate
                    </Button>
                </footer>
            </div>
            <aside className="min-w-0 overflow-x-clip rounded-xl border border-border bg-surface p-3">
                <div className="flex gap-1" role="tablist">
                    {TABS.map(([id, label]) => (
                        <button
                            key={id}
                            type="button"
                            role="tab"
                            aria-selected={tab === id}
                            onClick={() => setTab(id)}
                            className={cx(
                                "rounded-md px-2 py-1 text-xs",
                                tab === id ? "bg-surface-2 font-medium" : "text-muted",
                            )}
                        >
                            {label}
                        </button>
                    ))}
                </div>
                <div className="mt-3 text-sm text-muted" data-tab={tab}>
                    {tab === "visuals" && (
                        <div className="flex flex-col gap-4 text-fg">
                            <StylePicker project={project} narrow />
                            <PictureSources project={project} />
                        </div>
                    )}
                    {tab === "audio" && <SoundSettings project={project} />}
                    {tab === "effects" && (
                        <div className="text-fg">
                            <LookPicker project={project} narrow />
                        </div>
                    )}
                    {tab === "ai" && (
                        <div className="flex flex-col gap-4">
                            <HearingSettings project={project} />
                            <AutoMode project={project} sources={false} />
                            {project.sourceMode === "ai-director" && (
                                <section className="text-fg" aria-label="AI Director">
                                    <h3 className="font-medium">AI Director</h3>
                                    <DirectorSettings project={project} narrow />
                                </section>
                            )}
                        </div>
                    )}
                </div>
            </aside>
        </div>
    );
}
