// Transcription languages: the general list and the Deepgram Nova-3 and Nova-2 lists, named from the ISO data.

import { LANGUAGE_NAMES, REGION_NAMES } from "./languageNames";

export interface LanguageOption {
    code: string;
    name: string;
}

export function regionName(region: string): string {
    return REGION_NAMES[region] ?? region;
}

const SPECIAL: Record<string, string> = {
    "zh-TW": "Chinese (Traditional)",
    "zh-CN": "Chinese (Simplified)",
    "es-419": "Spanish (Latin America)",
};

/** English name of a language code such as "de", "haw" or "pt-BR". */
export function languageName(code: string): string {
    const special = SPECIAL[code];
    if (special) return special;
    const [lang, region] = code.split("-") as [string, string | undefined];
    const base = LANGUAGE_NAMES[lang] ?? code;
    return region ? `${base} (${regionName(region)})` : base;
}

function byName(codes: string[]): LanguageOption[] {
    return codes
        .map((code) => ({ code, name: languageName(code) }))
        .sort((a, b) => a.name.localeCompare(b.name, "en") || (a.code < b.code ? -1 : 1));
}

// Languages the general transcription services (Whisper) recognise.
const GENERAL_CODES = [
    "af",
    "am",
    "ar",
    "as",
    "az",
    "ba",
    "be",
    "bg",
    "bn",
    "bo",
    "br",
    "bs",
    "ca",
    "cs",
    "cy",
    "da",
    "de",
    "el",
    "en",
    "es",
    "et",
    "eu",
    "fa",
    "fi",
    "fo",
    "fr",
    "gl",
    "gu",
    "ha",
    "haw",
    "he",
    "hi",
    "hr",
    "ht",
    "hu",
    "hy",
    "id",
    "is",
    "it",
    "ja",
    "jv",
    "ka",
    "kk",
    "km",
    "kn",
    "ko",
    "la",
    "lb",
    "ln",
    "lo",
    "lt",
    "lv",
    "mg",
    "mi",
    "mk",
    "ml",
    "mn",
    "mr",
    "ms",
    "mt",
    "my",
    "ne",
    "nl",
    "nn",
    "no",
    "oc",
    "pa",
    "pl",
    "ps",
    "pt",
    "ro",
    "ru",
    "sa",
    "sd",
    "si",
    "sk",
    "sl",
    "sn",
    "so",
    "sq",
    "sr",
    "su",
    "sv",
    "sw",
    "ta",
    "te",
    "tg",
    "th",
    "tk",
    "tl",
    "tr",
    "tt",
    "uk",
    "ur",
    "uz",
    "vi",
    "yi",
    "yo",
    "yue",
    "zh",
];

const NOVA3_CODES = [
    "ar",
    "be",
    "bg",
    "bn",
    "bs",
    "ca",
    "cs",
    "da",
    "de",
    "de-CH",
    "el",
    "en",
    "en-AU",
    "en-GB",
    "en-IN",
    "en-NZ",
    "en-US",
    "es",
    "es-419",
    "et",
    "fa",
    "fi",
    "fr",
    "fr-CA",
    "he",
    "hi",
    "hr",
    "hu",
    "id",
    "it",
    "ja",
    "kn",
    "ko",
    "lt",
    "lv",
    "mk",
    "mr",
    "ms",
    "nl",
    "nl-BE",
    "no",
    "pl",
    "pt",
    "pt-BR",
    "pt-PT",
    "ro",
    "ru",
    "sk",
    "sl",
    "sr",
    "sv",
    "ta",
    "te",
    "th",
    "tl",
    "tr",
    "uk",
    "ur",
    "vi",
    "zh-TW",
];

const NOVA2_CODES = [
    "bg",
    "ca",
    "cs",
    "da",
    "de",
    "de-CH",
    "el",
    "en",
    "en-AU",
    "en-GB",
    "en-IN",
    "en-NZ",
    "en-US",
    "es",
    "es-419",
    "et",
    "fi",
    "fr",
    "fr-CA",
    "hi",
    "hu",
    "id",
    "it",
    "ja",
    "ko",
    "lt",
    "lv",
    "ms",
    "nl",
    "no",
    "pl",
    "pt",
    "ru",
    "zh-TW",
];

export const LANGUAGES: LanguageOption[] = byName(GENERAL_CODES);

export const NOVA3_LANGUAGES: LanguageOption[] = [
    { code: "multi", name: "Mixed languages (multilingual)" },
    ...byName(NOVA3_CODES),
];

export const NOVA2_LANGUAGES: LanguageOption[] = [
    { code: "multi", name: "Mixed Spanish and English" },
    ...byName(NOVA2_CODES),
];

/** The language list offered for a transcription service. */
export function transcriptionLanguages(service: string): LanguageOption[] {
    if (service === "deepgram") return NOVA3_LANGUAGES;
    if (service === "deepgram-nova2") return NOVA2_LANGUAGES;
    return LANGUAGES;
}
