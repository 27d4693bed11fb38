// The service keys the user can store: one row per key with its label, group, pricing badge and hint, the plan
// badge of the keys whose plan can be asked for, and the reading of the key store's status answer.

import { keyStatusOf } from "../../bridge/keyStatus";

export const KEY_GROUPS = ["Language & Transcription", "Text to Speech", "AI Images", "Stock Media"] as const;
export type KeyGroup = (typeof KEY_GROUPS)[number];

export type Pricing = "free" | "free-tier" | "paid" | "local" | "self-hosted" | "none";

export interface KeySpec {
    key: string;
    label: string;
    group: KeyGroup;
    pricing: Pricing;
    hint: string;
    recommended?: boolean;
    /** An address shown in clear rather than a secret typed into a hidden field. */
    plain?: boolean;
    placeholder?: string;
    offer?: string;
    /** The provider's own page for making a key (or learning more, for addresses). */
    signup?: string;
}

const LANG: KeyGroup = "Language & Transcription";
const TTS: KeyGroup = "Text to Speech";
const IMG: KeyGroup = "AI Images";
const STOCK: KeyGroup = "Stock Media";
const WHISPER = "Script writing + Whisper transcription";
const NO_CAPTIONS = "captions still need a Groq or OpenAI key";
const IMAGES = "AI image generation";
const STOCK_HINT = "Stock images & videos";

export const KEY_TABLE: KeySpec[] = [
    {
        key: "GROQ_API_KEY",
        label: "Groq",
        group: LANG,
        pricing: "free-tier",
        hint: WHISPER,
        recommended: true,
        signup: "https://console.groq.com/keys",
    },
    {
        key: "OPENAI_API_KEY",
        label: "OpenAI",
        group: LANG,
        pricing: "paid",
        hint: WHISPER,
        signup: "https://platform.openai.com/api-keys",
    },
    {
        key: "GEMINI_API_KEY",
        label: "Google Gemini",
        group: LANG,
        pricing: "free-tier",
        hint: `Script writing — ${NO_CAPTIONS}`,
        signup: "https://aistudio.google.com/apikey",
    },
    {
        key: "DEEPSEEK_API_KEY",
        label: "DeepSeek",
        group: LANG,
        pricing: "paid",
        hint: `Script writing + looking at pictures — ${NO_CAPTIONS}`,
        signup: "https://platform.deepseek.com/api_keys",
    },
    {
        key: "OLLAMA_URL",
        label: "Ollama server",
        group: LANG,
        pricing: "local",
        hint: "Offline script writing — leave blank to use http://localhost:11434 (unencrypted)",
        plain: true,
        placeholder: "http://localhost:11434",
        signup: "https://ollama.com/download",
    },
    {
        key: "OLLAMA_API_KEY",
        label: "Ollama key",
        group: LANG,
        pricing: "none",
        hint: "Only needed for a remote or reverse-proxied instance",
    },
    {
        key: "REPLICATE_API_TOKEN",
        label: "Replicate",
        group: IMG,
        pricing: "paid",
        hint: IMAGES,
        signup: "https://replicate.com/account/api-tokens",
    },
    {
        key: "RUNWARE_API_KEY",
        label: "Runware",
        group: IMG,
        pricing: "paid",
        hint: IMAGES,
        recommended: true,
        signup: "https://my.runware.ai/keys",
    },
    {
        key: "TOGETHER_API_KEY",
        label: "Together AI",
        group: IMG,
        pricing: "paid",
        hint: IMAGES,
        signup: "https://api.together.ai/settings/api-keys",
    },
    {
        key: "MODAL_ENDPOINT_URL",
        label: "Modal endpoint",
        group: IMG,
        pricing: "self-hosted",
        hint: "Your own Flux Schnell deployment — paste the URL from `modal deploy`",
        plain: true,
        placeholder: "https://your-workspace--flux-schnell-generate.modal.run",
        signup: "https://modal.com/docs/guide",
    },
    {
        key: "LUMARRO_IMAGE_URL",
        label: "Lumarro Image Server",
        group: IMG,
        pricing: "local",
        hint: "Your own GPU making the images (FLUX.2) — paste the Server URL from the server window",
        plain: true,
        placeholder: "http://localhost:9810/v1",
    },
    {
        key: "LUMARRO_IMAGE_API_KEY",
        label: "Lumarro Image Server key",
        group: IMG,
        pricing: "none",
        hint: "The API key shown in the same server window",
    },
    {
        key: "PEXELS_API_KEY",
        label: "Pexels",
        group: STOCK,
        pricing: "free",
        hint: STOCK_HINT,
        recommended: true,
        signup: "https://www.pexels.com/api/",
    },
    {
        key: "PIXABAY_API_KEY",
        label: "Pixabay",
        group: STOCK,
        pricing: "free",
        hint: STOCK_HINT,
        recommended: true,
        signup: "https://pixabay.com/api/docs/",
    },
    {
        key: "ELEVENLABS_API_KEY",
        label: "ElevenLabs",
        group: TTS,
        pricing: "free-tier",
        hint: "Premium TTS voices",
        signup: "https://elevenlabs.io/app/settings/api-keys",
    },
    {
        key: "FISH_AUDIO_API_KEY",
        label: "Fish Audio",
        group: TTS,
        pricing: "paid",
        hint: "TTS with voice cloning",
        signup: "https://fish.audio/app/api-keys/",
    },
    {
        key: "AI33_API_KEY",
        label: "AI33",
        group: TTS,
        pricing: "paid",
        hint: "ElevenLabs voices, your cloned voices, and AI33 image models",
    },
    { key: "GENAIPRO_API_KEY", label: "GenAI Pro", group: TTS, pricing: "paid", hint: "Labs + Max TTS engines" },
    { key: "TTSNINJA_API_KEY", label: "TTSNinja", group: TTS, pricing: "paid", hint: "54 voices across 8 languages" },
    {
        key: "DEEPGRAM_API_KEY",
        label: "Deepgram",
        group: TTS,
        pricing: "free-tier",
        hint: "Flux and Aura voices + Nova transcription for captions",
        offer: "Free $200 credit on a new account, no credit card needed.",
        signup: "https://console.deepgram.com/signup",
    },
    {
        key: "ZERI_TTS_URL",
        label: "Zeri server",
        group: TTS,
        pricing: "local",
        hint: "Only needed if you changed the port in ZeriTTS (Settings → API) — blank means http://localhost:7860",
        plain: true,
        placeholder: "http://localhost:7860",
    },
    {
        key: "ZERI_TTS_API_KEY",
        label: "Zeri key",
        group: TTS,
        pricing: "none",
        hint: "Copied from ZeriTTS (Settings → API)",
    },
];

export const ALL_KEYS = KEY_TABLE.map((k) => k.key);

export function keySpec(key: string): KeySpec {
    const spec = KEY_TABLE.find((k) => k.key === key);
    if (!spec) throw new Error(`unknown key ${key}`);
    return spec;
}

export function keysOf(group: KeyGroup): KeySpec[] {
    return KEY_TABLE.filter((k) => k.group === group);
}

/** The keys of a group that stand for a service of their own (not the helper keys without a price). */
export function pricedKeysOf(group: KeyGroup): KeySpec[] {
    return keysOf(group).filter((k) => k.pricing !== "none");
}

export const PRICING_BADGE: Record<Pricing, string | undefined> = {
    free: "Free",
    "free-tier": "Free tier",
    paid: "Paid",
    local: "Local · Free",
    "self-hosted": "Self-hosted",
    none: undefined,
};

/** Keys whose plan (tier and tokens per minute) the provider can tell. */
export const PLAN_KEYS: Record<string, { provider: string; name: string }> = {
    GROQ_API_KEY: { provider: "groq", name: "Groq" },
    OPENAI_API_KEY: { provider: "openai", name: "OpenAI" },
};

/** Tokens per minute in few characters: 999, 6k, 1M, 1.5M. */
export function formatTpm(tpm: number): string {
    if (tpm >= 1_000_000) return `${(tpm / 1_000_000).toFixed(1).replace(/\.0$/, "")}M`;
    if (tpm >= 1000) return `${Math.round(tpm / 1000)}k`;
    return String(tpm);
}

export interface KeyPlan {
    tier?: string;
    tpm?: number | null;
}

/** The plan badge, or undefined while no tokens-per-minute figure is known. */
export function planBadge(name: string, plan: KeyPlan | undefined): string | undefined {
    if (!plan || typeof plan.tpm !== "number" || !Number.isFinite(plan.tpm)) return undefined;
    return `${name} · ${plan.tier === "paid" ? "Paid" : "Free"} plan · ${formatTpm(plan.tpm)} tokens/min`;
}

/** The key store's status answer ([{key, isSet}]) as a map; anything unreadable counts as not set. */
export function keyStatusMap(answer: unknown): Record<string, boolean> {
    return keyStatusOf(answer) ?? {};
}

export type KeyFilter = "all" | "set" | "unset";

/** The groups in display order with the rows the filter leaves; groups left empty are skipped. */
export function filteredGroups(
    status: Record<string, boolean>,
    filter: KeyFilter,
): { group: KeyGroup; rows: KeySpec[]; set: number; total: number }[] {
    const out = [];
    for (const group of KEY_GROUPS) {
        const all = keysOf(group);
        const rows = all.filter((k) => filter === "all" || (filter === "set") === (status[k.key] === true));
        if (rows.length === 0) continue;
        out.push({ group, rows, set: all.filter((k) => status[k.key]).length, total: all.length });
    }
    return out;
}
