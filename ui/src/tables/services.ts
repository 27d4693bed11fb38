// Services the interface can use and the key each needs: image services, stock sources, speech services and
// transcription services.

export interface Service {
    id: string;
    label: string;
    /** Name of the key in the user's key store; absent for services without a key. */
    key?: string;
    description?: string;
}

/** Image services; the first is the automatic-visuals default. */
export const IMAGE_SERVICES: Service[] = [
    { id: "replicate", label: "Replicate", key: "REPLICATE_API_TOKEN" },
    { id: "runware", label: "Runware", key: "RUNWARE_API_KEY" },
    { id: "together", label: "Together AI", key: "TOGETHER_API_KEY" },
    { id: "modal", label: "Modal", key: "MODAL_ENDPOINT_URL" },
    { id: "ai33", label: "AI33", key: "AI33_API_KEY" },
    { id: "lumarro", label: "Lumarro Image Server", key: "LUMARRO_IMAGE_URL" },
];

/** Image services that send reference pictures (only with a model that reports `maxRefs`). */
export const REFERENCE_SERVICES = ["runware", "lumarro"];

/** The image services offered: only those sending reference pictures while the project keeps consistent people. */
export function offeredImageServices(consistency: boolean | undefined): Service[] {
    return consistency ? IMAGE_SERVICES.filter((s) => REFERENCE_SERVICES.includes(s.id)) : IMAGE_SERVICES;
}

/** Whether a style lock's picture can be sent with this service and model. */
export function styleLockUsable(service: string, modelMaxRefs: number | undefined): boolean {
    return REFERENCE_SERVICES.includes(service) && (modelMaxRefs ?? 0) > 0;
}

/** Stock sources; the first is the default `stockProvider`. */
export const STOCK_SOURCES: Service[] = [
    { id: "auto", label: "All available sources" },
    { id: "pexels", label: "Pexels", key: "PEXELS_API_KEY" },
    { id: "pixabay", label: "Pixabay", key: "PIXABAY_API_KEY" },
    { id: "openverse", label: "Openverse" },
    { id: "wikimedia", label: "Wikimedia Commons" },
    { id: "nasa", label: "NASA" },
    { id: "archive", label: "Internet Archive" },
];

/** The label of a visual's source. */
export function sourceLabel(source: string): string {
    if (source === "upload") return "Your file";
    if (source === "graphic") return "Graphic";
    return (IMAGE_SERVICES.find((s) => s.id === source) ?? STOCK_SOURCES.find((s) => s.id === source))?.label ?? source;
}

export const SPEECH_SERVICES: Service[] = [
    { id: "edge", label: "Murmuro TTS", description: "Free. 322 voices, 75 languages. No API key needed." },
    {
        id: "elevenlabs",
        label: "ElevenLabs",
        key: "ELEVENLABS_API_KEY",
        description: "Best-in-class quality. Your account's voices.",
    },
    {
        id: "fishaudio",
        label: "Fish Audio",
        key: "FISH_AUDIO_API_KEY",
        description: "Fast, natural cloning. Voice is a reference id.",
    },
    {
        id: "ai33",
        label: "AI33",
        key: "AI33_API_KEY",
        description: "Every catalogue on your AI33 key: ElevenLabs, MiniMax, Fish Audio, Edge, Kokoro, Vbee.",
    },
    {
        id: "ai33clone",
        label: "AI33 Voice Clone",
        key: "AI33_API_KEY",
        description: "The voices you cloned on your AI33 account. Clone new ones here.",
    },
    {
        id: "genaipro",
        label: "GenAI Pro",
        key: "GENAIPRO_API_KEY",
        description: "Two engines — Labs (ElevenLabs-compatible) and Max.",
    },
    { id: "ttsninja", label: "TTSNinja", key: "TTSNINJA_API_KEY", description: "54 voices across 8 languages." },
    {
        id: "deepgram",
        label: "Deepgram",
        key: "DEEPGRAM_API_KEY",
        description:
            "Flux voices in 42 languages, plus Aura-2 and Aura-1. Pick the language, then a voice that speaks it. New accounts get $200 free credit.",
    },
    {
        id: "zeri",
        label: "Zeri (local)",
        description: "The ZeriTTS app on this computer: 46 built-in voices plus the blends you saved in it.",
    },
    {
        id: "musaclone",
        label: "Zeri Voice Clone",
        description: "ZeriTTS Voice Clone Pro: 26 presets per language, your own custom voices, and Voice Store clips.",
    },
];

export const TRANSCRIPTION_SERVICES: Service[] = [
    {
        id: "groq",
        label: "Groq Whisper",
        key: "GROQ_API_KEY",
        description: "whisper-large-v3. Fast, and free on a Groq key.",
    },
    {
        id: "openai",
        label: "OpenAI Whisper",
        key: "OPENAI_API_KEY",
        description: "whisper-1, billed to your OpenAI account.",
    },
    {
        id: "deepgram",
        label: "Deepgram Nova-3",
        key: "DEEPGRAM_API_KEY",
        description: "nova-3, Deepgram's newest model. Covers the most languages. $200 free credit on a new account.",
    },
    {
        id: "deepgram-nova2",
        label: "Deepgram Nova-2",
        key: "DEEPGRAM_API_KEY",
        description: "nova-2, the model before Nova-3, in fewer languages.",
    },
];

/** The transcription service proposed for a new recording: the first whose key is set. */
export function proposedTranscription(hasKey: (key: string) => boolean): string | undefined {
    return TRANSCRIPTION_SERVICES.find((s) => s.key !== undefined && hasKey(s.key))?.id;
}
