// The first-run setup guide apart from React: its steps, the furthest-step rule, and the verdicts of the
// language-model and last steps from the stored keys.

import { keySpec, pricedKeysOf, type KeySpec } from "./keyTable";

export const GUIDE_STEPS = [
    { id: "welcome", title: "Welcome", subtitle: "What Lumarro is" },
    { id: "tour", title: "Features", subtitle: "How a video gets made" },
    { id: "llm", title: "Language model", subtitle: "Prompts & captions" },
    { id: "tts", title: "Voice", subtitle: "Text to speech" },
    { id: "images", title: "AI images", subtitle: "Generated visuals" },
    { id: "stock", title: "Stock media", subtitle: "Free photos & video" },
    { id: "finish", title: "All set", subtitle: "Review & start" },
] as const;

export type GuideStep = (typeof GUIDE_STEPS)[number]["id"];

export interface GuidePlace {
    step: number;
    furthest: number;
}

/** A step in the side list can be chosen only when it is not beyond the furthest step reached. */
export function canChoose(place: GuidePlace, index: number): boolean {
    return index >= 0 && index <= place.furthest && index < GUIDE_STEPS.length;
}

/** Moves to a step (Back, Continue or an allowed side-list step); the furthest step reached goes along. */
export function moveTo(place: GuidePlace, index: number): GuidePlace {
    const step = Math.max(0, Math.min(GUIDE_STEPS.length - 1, index));
    return { step, furthest: Math.max(place.furthest, step) };
}

export function stepLine(index: number): { text: string; percent: number } {
    const n = GUIDE_STEPS.length;
    return { text: `Step ${index + 1} of ${n}`, percent: Math.round((index / (n - 1)) * 100) };
}

type IsSet = Record<string, boolean>;

/** A label as the guide names it: without a trailing " server" or " endpoint". */
export function shortName(spec: KeySpec): string {
    return spec.label.replace(/ (server|endpoint)$/, "");
}

function connected(specs: KeySpec[], set: IsSet): string[] {
    return specs.filter((k) => set[k.key]).map(shortName);
}

export function llmNames(set: IsSet): string[] {
    return connected(pricedKeysOf("Language & Transcription"), set);
}

export interface Verdict {
    tone: "ok" | "partial" | "none";
    title: string;
    text: string;
}

export function llmVerdict(set: IsSet): Verdict {
    const names = llmNames(set);
    if (names.length === 0)
        return {
            tone: "none",
            title: "Nothing connected yet",
            text: "You can skip this for now, but scene prompts and captions need at least one of these before you generate a video.",
        };
    const list = names.join(", ");
    if (set.GROQ_API_KEY || set.OPENAI_API_KEY || set.DEEPGRAM_API_KEY)
        return {
            tone: "ok",
            title: "You're covered",
            text: `${list} connected — scene prompts and captions are ready to go.`,
        };
    return {
        tone: "partial",
        title: "Prompts are ready",
        text: `${list} connected. Add Groq or OpenAI as well, or Deepgram on the next step, if you want automatic word-level captions — neither Gemini nor Ollama does transcription.`,
    };
}

export interface SummaryRow {
    label: string;
    step: GuideStep;
    state: "ok" | "optional" | "needed";
    text: string;
}

export function finishSummary(set: IsSet): { ready: boolean; title: string; text: string; rows: SummaryRow[] } {
    const llm = llmNames(set);
    const voices = connected(pricedKeysOf("Text to Speech"), set);
    const images = connected(pricedKeysOf("AI Images"), set);
    if (set.AI33_API_KEY) images.push(shortName(keySpec("AI33_API_KEY")));
    const stock = connected(pricedKeysOf("Stock Media"), set);
    const ready = llm.length > 0 && (images.length > 0 || stock.length > 0);
    const rows: SummaryRow[] = [
        llm.length
            ? { label: "Language model", step: "llm", state: "ok", text: llm.join(", ") }
            : { label: "Language model", step: "llm", state: "needed", text: "Needed for prompts and captions" },
        {
            label: "Voice",
            step: "tts",
            state: "ok",
            text: voices.length ? `Murmuro TTS + ${voices.join(", ")}` : "Murmuro TTS (free, built in)",
        },
        images.length
            ? { label: "AI images", step: "images", state: "ok", text: images.join(", ") }
            : stock.length
              ? { label: "AI images", step: "images", state: "optional", text: "Optional — you're using stock media" }
              : { label: "AI images", step: "images", state: "needed", text: "Add AI images or stock media" },
        stock.length
            ? { label: "Stock media", step: "stock", state: "ok", text: `${stock.join(", ")} · free` }
            : {
                  label: "Stock media",
                  step: "stock",
                  state: images.length ? "optional" : "needed",
                  text: "Free — takes a minute to set up",
              },
    ];
    return ready
        ? {
              ready,
              title: "You're ready to create",
              text: "Everything a video needs is connected. Here's a summary of your setup.",
              rows,
          }
        : {
              ready,
              title: "Almost there",
              text: "You can start exploring now — just connect the missing pieces below before you generate your first video.",
              rows,
          };
}
