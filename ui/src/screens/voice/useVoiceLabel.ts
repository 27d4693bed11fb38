// The voice lists the pickers show, shared with the screens that name the chosen voice.

import { useEffect, useState } from "react";
import { tts } from "../../bridge/api";
import type { VoiceSettings } from "../../project/document";
import { voiceLabel } from "../../tables/voiceLabel";
import { BUILTIN_VOICES } from "../../tables/voices";
import type { Voice } from "./voiceModel";

export function voiceList(answer: unknown): Voice[] {
    if (!Array.isArray(answer)) return [];
    return answer.flatMap((x) => {
        const r = x as Partial<Record<keyof Voice, unknown>>;
        if (typeof r.shortName !== "string" || !r.shortName) return [];
        const text = (v: unknown) => (typeof v === "string" ? v : "");
        return [{ shortName: r.shortName, friendly: text(r.friendly), gender: text(r.gender), locale: text(r.locale) }];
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
