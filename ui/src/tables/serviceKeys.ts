// The service keys the user can store: one row per key with its label, group, pricing badge and hint. The
// Settings view and the setup guide show them; the bridge names a service by its key in the sentences it shows.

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
