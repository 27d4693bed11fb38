// The voice lists the pickers show, shared with the screens that name the chosen voice.

import { useEffect, useState } from "react";
import { tts } from "../../bridge/api";
import type { VoiceSettings } from "../../project/document";
import { voiceLabel } from "../../tables/voiceLabel";
import { BUILTIN_VOICES } from "../../tables/voices";
import type { ModelRow, Voice } from "./voiceModel";

export function voiceList(answer: unknown): Voice[] {
    if (!Array.isArray(answer)) return [];
    return answer.flatMap((x) => {
        const r = x as Partial<Record<keyof Voice, unknown>>;
        if (typeof r.shortName !== "string" || !r.shortName) return [];
        const text = (v: unknown) => (typeof v === "string" ? v : "");
        return [{ shortName: r.shortName, friendly: text(r.friendly), gender: text(r.gender), locale: text(r.locale) }];
    });
}
export function modelList(answer: unknown): ModelRow[] {
    if (!Array.isArray(answer)) return [];
    return answer.flatMap((x) => {
        const r = x as { id?: unknown; label?: unknown; description?: unknown };
        if (typeof r.id !== "string") return [];
        return [
            {
                id: r.id,
                label: typeof r.label === "string" ? r.label : r.id,
                description: typeof r.description === "string" ? r.description : undefined,
            },
        ];
    });
}

// The built-in catalogue is read once per run.
let catalogue: Promise<Voice[]> | undefined;
export function loadCatalogue(): Promise<Voice[]> {
    catalogue ??= tts
        .listVoices()
        .then((a) => voiceList(a))
        .catch(() => [] as Voice[])
        .then((list) => (list.length > 0 ? list : BUILTIN_VOICES));
    return catalogue;
}

/** The chosen voice named as its picker lists it (the service's list is cached on the native side). */
export function useVoiceLabel(v: Pick<VoiceSettings, "provider" | "model" | "name">): string {
    const [listed, setListed] = useState<Voice[]>([]);
    const { provider, model, name } = v;
    useEffect(() => {
        if (!name) return;
        let live = true;
        const list =
            provider === "edge"
                ? loadCatalogue()
                : tts.providerVoices(provider, false, provider === "musaclone" ? model || undefined : undefined);
        void Promise.resolve(list)
            .then((a) => (Array.isArray(a) && a.every((x) => typeof x === "object") ? voiceList(a) : []))
            .catch(() => [] as Voice[])
            .then((l) => live && setListed(l));
        return () => {
            live = false;
        };
    }, [provider, model, name]);
    return voiceLabel(name, listed);
}

/** The chosen model (or the voice-clone service's language) named as its picker lists it. */
export function useModelLabel(provider: string, model: string): string {
    const [models, setModels] = useState<ModelRow[]>([]);
    useEffect(() => {
        if (!model) return;
        let live = true;
        void Promise.resolve(tts.providerModels(provider))
            .then(modelList)
            .catch(() => [] as ModelRow[])
            .then((rows) => live && setModels(rows));
        return () => {
            live = false;
        };
    }, [provider, model]);
    return models.find((m) => m.id === model)?.label ?? model;
}
