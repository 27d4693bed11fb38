// Language and vision models the interface offers, and the rules that pick a usable model for a provider.

export interface ModelChoice {
    id: string;
    label: string;
}

export interface ProviderModels {
    id: string;
    label: string;
    /** The key the provider needs (none for a local server). */
    key?: string;
    models: ModelChoice[];
}

/** Language models by provider; a provider's first model is its default. Ollama lists the local server's models. */
export const LLM_PROVIDERS: ProviderModels[] = [
    {
        id: "groq",
        label: "Groq",
        key: "GROQ_API_KEY",
        models: [
            { id: "openai/gpt-oss-120b", label: "GPT-OSS 120B" },
            { id: "openai/gpt-oss-20b", label: "GPT-OSS 20B" },
        ],
    },
    {
        id: "openai",
        label: "OpenAI",
        key: "OPENAI_API_KEY",
        models: [
            { id: "gpt-6-luna", label: "GPT-6 Luna" },
            { id: "gpt-5.6-luna", label: "GPT-5.6 Luna" },
            { id: "gpt-4o-mini", label: "GPT-4o mini" },
        ],
    },
    {
        id: "deepseek",
        label: "DeepSeek",
        key: "DEEPSEEK_API_KEY",
        models: [
            { id: "deepseek-flash", label: "DeepSeek V4.1 Flash · cheap" },
            { id: "deepseek-v4-pro", label: "DeepSeek V4 Pro · ~4× the price" },
        ],
    },
    {
        id: "gemini",
        label: "Google Gemini",
        key: "GEMINI_API_KEY",
        models: [
            { id: "gemini-3.5-flash-lite", label: "Gemini 3.5 Flash Lite · free ~500/day" },
            { id: "gemini-3.1-flash-lite", label: "Gemini 3.1 Flash Lite · free ~500/day" },
            { id: "gemini-3.8-flash", label: "Gemini 3.8 Flash · free ~20/day" },
            { id: "gemini-3.5-flash", label: "Gemini 3.5 Flash · free ~20/day" },
        ],
    },
    { id: "ollama", label: "Ollama (local)", models: [] },
];

export function llmModels(provider: string): ModelChoice[] {
    return LLM_PROVIDERS.find((p) => p.id === provider)?.models ?? [];
}

/** The default language model of a new project: the first Groq model. */
export const DEFAULT_LLM = { provider: "groq", model: LLM_PROVIDERS[0]!.models[0]!.id };

/** Keeps a model the provider lists; a provider with a list that lacks it gets its first model. */
export function fixLlmModel(provider: string, model: string): string {
    const list = llmModels(provider);
    if (list.length === 0 || list.some((m) => m.id === model)) return model;
    return list[0]!.id;
}

/** Vision providers; "auto" picks the first one with a key. */
export const VISION_PROVIDERS: ProviderModels[] = [
    { id: "auto", label: "Automatic (Gemini, Groq, OpenAI, then DeepSeek — the first with a key)", models: [] },
    {
        id: "gemini",
        label: "Google Gemini",
        models: [
            { id: "gemini-3.5-flash-lite", label: "Gemini 3.5 Flash Lite · free ~500/day, tight boxes" },
            { id: "gemini-3.1-flash-lite", label: "Gemini 3.1 Flash Lite · free ~500/day" },
            { id: "gemini-3.5-flash", label: "Gemini 3.5 Flash · free ~20/day" },
            { id: "gemini-3.8-flash", label: "Gemini 3.8 Flash · free ~20/day" },
        ],
    },
    { id: "groq", label: "Groq", models: [{ id: "qwen/qwen3.8-27b", label: "Qwen 3.8 27B · fast, free tier" }] },
    {
        id: "openai",
        label: "OpenAI",
        models: [
            { id: "gpt-6-luna", label: "GPT-6 Luna · paid" },
            { id: "gpt-5.6-luna", label: "GPT-5.6 Luna · paid" },
        ],
    },
    {
        id: "deepseek",
        label: "DeepSeek",
        models: [{ id: "deepseek-flash", label: "DeepSeek V4.1 Flash · paid, cheap" }],
    },
];

/** The vision setting as used: an absent or unknown provider is "auto"; an unlisted model becomes the first. */
export function resolveVision(v: { provider?: unknown; model?: unknown } | undefined): {
    provider: string;
    model: string;
} {
    const p = VISION_PROVIDERS.find((x) => x.id === v?.provider && x.id !== "auto");
    if (!p) return { provider: "auto", model: "" };
    const model = typeof v?.model === "string" && p.models.some((m) => m.id === v.model) ? v.model : p.models[0]!.id;
    return { provider: p.id, model };
}
