// The narration voice: the speech service, its model and voice, cloning for the services that clone, and tuning.

import { useEffect, useState } from "react";
import { tts } from "../../bridge/api";
import type { Project } from "../../project/document";
import { appStore } from "../../store/instance";
import { Button, Range, Warning } from "../shell/kit";
import { Ai33ClonePanel, ZeriClonePanels } from "./ClonePanels";
import { patchVoice, settleVoice } from "./editVoice";
import { useStoredKeys } from "./useStoredKeys";
import { loadCatalogue, modelList, voiceList } from "./useVoiceLabel";
import {
    catalogueFooter,
    catalogueLanguages,
    catalogueVoices,
    hiddenServicesNote,
    initialLanguage,
    loadPlan,
    missingKeyNotice,
    modelAfterLoad,
    modelVoices,
    noVoicesText,
    offeredSpeechServices,
    resetTuning,
    signedText,
    signedValue,
    speechService,
    switchService,
    TEXT_FILTER_FROM,
    textFiltered,
    tuningDiffers,
    voiceAfterFilter,
    voiceChoices,
    type ModelRow,
    type Voice,
    type VoiceSettings,
} from "./voiceModel";

const SELECT = "rounded-lg border border-border bg-surface px-2 py-1";
const INPUT = "rounded-lg border border-border bg-surface px-2 py-1";

function errorText(e: unknown): string {
    return e instanceof Error ? e.message : String(e);
}

function CatalogueVoices({ v }: { v: VoiceSettings }) {
    const [voices, setVoices] = useState<Voice[] | undefined>();
    const [language, setLanguage] = useState<string | undefined>();
    const [gender, setGender] = useState("");
    useEffect(() => {
        let live = true;
        void loadCatalogue().then((list) => live && setVoices(list));
        return () => {
            live = false;
        };
    }, []);
    if (!voices) return <p className="text-xs text-muted">Loading Murmuro TTS catalog…</p>;
    const lang = language ?? initialLanguage(voices, v.name);
    const shown = catalogueVoices(voices, lang, gender);
    return (
        <div className="flex flex-col gap-2">
            <div className="flex gap-2">
                <select
                    aria-label="Language"
                    className={SELECT}
                    value={lang}
                    onChange={(e) => setLanguage(e.target.value)}
                >
                    {catalogueLanguages(voices).map((l) => (
                        <option key={l.code} value={l.code}>
                            {l.name}
                        </option>
                    ))}
                </select>
                <select
                    aria-label="Gender"
                    className={SELECT}
                    value={gender}
                    onChange={(e) => setGender(e.target.value)}
                >
                    <option value="">All genders</option>
                    <option value="Female">Female</option>
                    <option value="Male">Male</option>
                </select>
            </div>
            <select
                aria-label="Voice"
                id="voice-name"
                className={SELECT}
                value={v.name}
                onChange={(e) => patchVoice({ name: e.target.value })}
            >
                <option value="">Default voice</option>
                {voiceChoices(v.name, shown, voices).map((x) => (
                    <option key={x.value} value={x.value}>
                        {x.label}
                    </option>
                ))}
            </select>
            <p className="text-xs text-muted">{catalogueFooter(voices)}</p>
        </div>
    );
}

interface Lists {
    models: ModelRow[];
    voices: Voice[] | undefined;
    error?: string;
}

function ServiceVoices({ v, keys }: { v: VoiceSettings; keys: Set<string> | undefined }) {
    const plan = loadPlan(v.provider, keys);
    const notice = missingKeyNotice(v.provider, keys);
    const [lists, setLists] = useState<Lists>({ models: [], voices: undefined });
    const [filter, setFilter] = useState("");
    const [zeriTrouble, setZeriTrouble] = useState(false);
    const [reload, setReload] = useState({ n: 0, refresh: false });
    // The voice-clone service lists the voices of its language (its model); the others list them once.
    const listModel = v.provider === "musaclone" ? v.model : "";
    useEffect(() => {
        let live = true;
        const provider = v.provider;
        const models = tts.providerModels(provider).then(modelList);
        const voices =
            plan === "models+voices"
                ? tts.providerVoices(provider, reload.refresh, listModel || undefined).then(voiceList)
                : Promise.resolve(undefined);
        void Promise.allSettled([models, voices]).then(([m, vs]) => {
            if (!live || appStore.getState().project?.voice.provider !== provider) return;
            const modelRows = m.status === "fulfilled" ? m.value : [];
            const voiceRows = vs.status === "fulfilled" ? vs.value : undefined;
            const failure = m.status === "rejected" ? m.reason : vs.status === "rejected" ? vs.reason : undefined;
            setLists({ models: modelRows, voices: voiceRows, error: failure ? errorText(failure) : undefined });
            const cur = appStore.getState().project!.voice;
            const model = modelAfterLoad(cur.model, modelRows);
            const name = voiceRows ? voiceAfterFilter(provider, model, voiceRows, cur.name) : cur.name;
            if (model !== cur.model || name !== cur.name) settleVoice({ model, name });
        });
        return () => {
            live = false;
        };
    }, [v.provider, plan, listModel, reload]);
    const refresh = () => setReload((r) => ({ n: r.n + 1, refresh: true }));
    const pickModel = (model: string) => {
        const name = lists.voices ? voiceAfterFilter(v.provider, model, lists.voices, v.name) : v.name;
        patchVoice({ model, name });
    };
    const fitting = modelVoices(v.provider, v.model, lists.voices ?? []);
    const shown = textFiltered(fitting, filter, v.name);
    const modelRow = lists.models.find((m) => m.id === v.model);
    const typed = (placeholder: string) => (
        <input
            aria-label="Voice id"
            id="voice-id"
            className={INPUT}
            value={v.name}
            placeholder={placeholder}
            onChange={(e) => patchVoice({ name: e.target.value })}
        />
    );
    let voicePart;
    if (v.provider === "fishaudio") {
        voicePart = (
            <>
                {typed("Reference id — leave blank for the default voice")}
                <p className="text-xs text-muted">
                    Fish Audio voices are cloned models addressed by id, so there is no list to pick from.
                </p>
            </>
        );
    } else if (lists.voices && fitting.length > 0) {
        voicePart = (
            <>
                {fitting.length > TEXT_FILTER_FROM && (
                    <input
                        aria-label="Filter voices"
                        className={INPUT}
                        value={filter}
                        placeholder={`Filter ${fitting.length} voices — name, engine, language`}
                        onChange={(e) => setFilter(e.target.value)}
                    />
                )}
                {filter.trim() && !shown.some((x) => x.shortName !== v.name) && (
                    <p className="text-xs text-muted">No voice matches “{filter.trim()}”.</p>
                )}
                <div className="flex gap-2">
                    <select
                        aria-label="Voice"
                        id="voice-name"
                        className={SELECT}
                        value={v.name}
                        onChange={(e) => patchVoice({ name: e.target.value })}
                    >
                        <option value="">Default voice</option>
                        {voiceChoices(v.name, shown, lists.voices).map((x) => (
                            <option key={x.value} value={x.value}>
                                {x.label}
                            </option>
                        ))}
                    </select>
                    <Button tone="ghost" onClick={refresh}>
                        Refresh
                    </Button>
                </div>
            </>
        );
    } else if (lists.voices) {
        const empty = noVoicesText(v.provider, v.model, modelRow?.label ?? "");
        voicePart = (
            <>
                {empty && <p className="text-xs text-muted">{empty}</p>}
                {v.provider !== "ai33clone" &&
                    typed(v.provider === "musaclone" ? "Preset (preset:alba) or Voice Store clip name" : "Voice id")}
                <div>
                    <Button tone="ghost" onClick={refresh}>
                        Refresh
                    </Button>
                </div>
            </>
        );
    } else if (plan === "models+voices" && !lists.error) {
        voicePart = <p className="text-xs text-muted">Loading voices…</p>;
    }
    return (
        <div className="flex flex-col gap-2">
            {lists.models.length > 0 && (
                <label className="flex flex-col gap-1">
                    <span className="text-xs text-muted">{v.provider === "musaclone" ? "Language" : "Model"}</span>
                    <select
                        aria-label={v.provider === "musaclone" ? "Language" : "Model"}
                        className={SELECT}
                        value={v.model}
                        onChange={(e) => pickModel(e.target.value)}
                    >
                        {lists.models.map((m) => (
                            <option key={m.id} value={m.id}>
                                {m.label}
                            </option>
                        ))}
                    </select>
                    {modelRow?.description && <span className="text-xs text-muted">{modelRow.description}</span>}
                </label>
            )}
            {notice ? <p className="text-xs text-muted">{notice}</p> : voicePart}
            {lists.error && !(v.provider === "musaclone" && zeriTrouble) && <Warning>{lists.error}</Warning>}
            {v.provider === "musaclone" && v.model && (
                <ZeriClonePanels
                    language={v.model}
                    labelOf={(id) => lists.models.find((m) => m.id === id)?.label ?? id}
                    chosen={v.name}
                    voices={lists.voices ?? []}
                    onChanged={() => setReload((r) => ({ n: r.n + 1, refresh: true }))}
                    onVoices={(voices) => setLists((l) => ({ ...l, voices }))}
                    onTrouble={setZeriTrouble}
                />
            )}
            {v.provider === "ai33clone" && !notice && (
                <Ai33ClonePanel
                    chosen={v.name}
                    voices={lists.voices ?? []}
                    onVoices={(voices) => setLists((l) => ({ ...l, voices }))}
                />
            )}
        </div>
    );
}

function Slider({
    label,
    value,
    min,
    max,
    step,
    shown,
    onChange,
}: {
    label: string;
    value: number;
    min: number;
    max: number;
    step: number;
    shown: string;
    onChange: (n: number) => void;
}) {
    return (
        <label className="flex items-center gap-3 text-sm">
            <span className="w-28 shrink-0">{label}</span>
            <Range
                aria-label={label}
                min={min}
                max={max}
                step={step}
                value={value}
                className="min-w-0 flex-1"
                onChange={(e) => onChange(Number(e.target.value))}
            />
            <span className="w-14 shrink-0 text-xs text-muted">{shown}</span>
        </label>
    );
}

function Tuning({ v, settings }: { v: VoiceSettings; settings: string[] }) {
    const pct = (x: number) => `${Math.round(x * 100)}%`;
    const has = (name: string) => settings.includes(name);
    return (
        <section className="flex flex-col gap-2" data-panel="voice-tuning">
            <div className="flex items-center justify-between">
                <h4 className="text-sm font-medium">Voice tuning</h4>
                {tuningDiffers(v) && (
                    <Button tone="ghost" onClick={() => patchVoice(resetTuning(v))}>
                        Reset
                    </Button>
                )}
            </div>
            {(
                [
                    ["stability", "Stability"],
                    ["similarity", "Similarity"],
                    ["style", "Style exaggeration"],
                ] as const
            ).map(
                ([field, label]) =>
                    has(field) && (
                        <Slider
                            key={field}
                            label={label}
                            value={Math.round(v[field] * 100)}
                            min={0}
                            max={100}
                            step={5}
                            shown={pct(v[field])}
                            onChange={(n) => patchVoice({ [field]: n / 100 })}
                        />
                    ),
            )}
            {has("speakerBoost") && (
                <label className="flex items-center gap-2 text-sm">
                    <input
                        type="checkbox"
                        checked={v.speakerBoost}
                        onChange={(e) => patchVoice({ speakerBoost: e.target.checked })}
                    />
                    Speaker boost
                </label>
            )}
            {has("temperature") && (
                <Slider
                    label="Clone temperature"
                    value={Math.round(v.temperature * 100)}
                    min={10}
                    max={100}
                    step={5}
                    shown={pct(v.temperature)}
                    onChange={(n) => patchVoice({ temperature: n / 100 })}
                />
            )}
            <p className="text-xs text-muted">
                {has("temperature")
                    ? "Temperature applies to cloned voices — higher varies delivery between takes."
                    : "Lower stability varies delivery more; higher similarity sticks closer to the original voice."}
            </p>
        </section>
    );
}

/** Rate (and pitch), in steps of 5. */
function RatePitch({ v, pitch: withPitch }: { v: VoiceSettings; pitch: boolean }) {
    const rate = signedValue(v.rate);
    const pitch = signedValue(v.pitch);
    return (
        <>
            <Slider
                label={withPitch ? "Rate" : "Speech rate"}
                value={rate}
                min={-50}
                max={50}
                step={5}
                shown={v.rate}
                onChange={(n) => patchVoice({ rate: signedText(n, "%") })}
            />
            {withPitch && (
                <Slider
                    label="Pitch"
                    value={pitch}
                    min={-50}
                    max={50}
                    step={5}
                    shown={v.pitch}
                    onChange={(n) => patchVoice({ pitch: signedText(n, "Hz") })}
                />
            )}
        </>
    );
}

/** The voice picker; `sliders` adds the speech rate ("rate") or the rate and pitch ("rate+pitch"). */
export function VoicePicker({ project, sliders }: { project: Project; sliders?: "rate" | "rate+pitch" }) {
    const keys = useStoredKeys();
    const v = project.voice;
    const [settings, setSettings] = useState<string[]>([]);
    useEffect(() => {
        let live = true;
        setSettings([]);
        if (v.provider === "edge") return;
        tts.providerSettings(v.provider)
            .then((a) => live && setSettings(Array.isArray(a) ? a.filter((x) => typeof x === "string") : []))
            .catch(() => undefined);
        return () => {
            live = false;
        };
    }, [v.provider]);
    const offered = offeredSpeechServices(v.provider, keys);
    const hidden = hiddenServicesNote(offered.hidden);
    const description = speechService(v.provider)?.description;
    return (
        <div className="flex flex-col gap-3 text-sm" data-panel="voice">
            <label className="flex flex-col gap-1">
                <span className="text-xs text-muted">Voice provider</span>
                <select
                    id="voice-service"
                    aria-label="Voice provider"
                    className={SELECT}
                    value={v.provider}
                    onChange={(e) => {
                        const cur = appStore.getState().project;
                        if (cur) appStore.getState().patchProject({ voice: switchService(cur.voice, e.target.value) });
                    }}
                >
                    {offered.rows.map((r) => (
                        <option key={r.id} value={r.id}>
                            {r.label}
                        </option>
                    ))}
                </select>
                {description && <span className="text-xs text-muted">{description}</span>}
                {hidden && <span className="text-xs text-muted">{hidden}</span>}
            </label>
            {v.provider === "edge" ? <CatalogueVoices v={v} /> : <ServiceVoices key={v.provider} v={v} keys={keys} />}
            {sliders && <RatePitch v={v} pitch={sliders === "rate+pitch"} />}
            {settings.length > 0 && <Tuning v={v} settings={settings} />}
        </div>
    );
}
