// Built-in English voices used when the local voice engine lists none, and the default narration voice.

import { regionName } from "./languages";

export interface BuiltinVoice {
    shortName: string;
    gender: "Male" | "Female";
    locale: string;
    friendly: string;
}

// [short name, gender]; the locale and the friendly name follow from the short name.
const VOICES: [string, "Male" | "Female"][] = [
    ["en-AU-NatashaNeural", "Female"],
    ["en-AU-WilliamNeural", "Male"],
    ["en-CA-ClaraNeural", "Female"],
    ["en-CA-LiamNeural", "Male"],
    ["en-HK-YanNeural", "Female"],
    ["en-HK-SamNeural", "Male"],
    ["en-IN-NeerjaExpressiveNeural", "Female"],
    ["en-IN-NeerjaNeural", "Female"],
    ["en-IN-PrabhatNeural", "Male"],
    ["en-IE-ConnorNeural", "Male"],
    ["en-IE-EmilyNeural", "Female"],
    ["en-KE-AsiliaNeural", "Female"],
    ["en-KE-ChilembaNeural", "Male"],
    ["en-NZ-MitchellNeural", "Male"],
    ["en-NZ-MollyNeural", "Female"],
    ["en-NG-AbeoNeural", "Male"],
    ["en-NG-EzinneNeural", "Female"],
    ["en-PH-JamesNeural", "Male"],
    ["en-PH-RosaNeural", "Female"],
    ["en-US-AvaNeural", "Female"],
    ["en-US-AndrewNeural", "Male"],
    ["en-US-EmmaNeural", "Female"],
    ["en-US-BrianNeural", "Male"],
    ["en-SG-LunaNeural", "Female"],
    ["en-SG-WayneNeural", "Male"],
    ["en-ZA-LeahNeural", "Female"],
    ["en-ZA-LukeNeural", "Male"],
    ["en-TZ-ElimuNeural", "Male"],
    ["en-TZ-ImaniNeural", "Female"],
    ["en-GB-LibbyNeural", "Female"],
    ["en-GB-MaisieNeural", "Female"],
    ["en-GB-RyanNeural", "Male"],
    ["en-GB-SoniaNeural", "Female"],
    ["en-GB-ThomasNeural", "Male"],
    ["en-US-AnaNeural", "Female"],
    ["en-US-AndrewMultilingualNeural", "Male"],
    ["en-US-AriaNeural", "Female"],
    ["en-US-AvaMultilingualNeural", "Female"],
    ["en-US-BrianMultilingualNeural", "Male"],
    ["en-US-ChristopherNeural", "Male"],
    ["en-US-EmmaMultilingualNeural", "Female"],
    ["en-US-EricNeural", "Male"],
    ["en-US-GuyNeural", "Male"],
    ["en-US-JennyNeural", "Female"],
    ["en-US-MichelleNeural", "Female"],
    ["en-US-RogerNeural", "Male"],
    ["en-US-SteffanNeural", "Male"],
];

export const BUILTIN_VOICES: BuiltinVoice[] = VOICES.map(([shortName, gender]) => {
    const [lang, region, rest] = shortName.split("-") as [string, string, string];
    const person = rest.replace(/Neural$/, "");
    return {
        shortName,
        gender,
        locale: `${lang}-${region}`,
        friendly: `${person} - English (${regionName(region)})`,
    };
});

export const DEFAULT_VOICE = "en-US-AndrewMultilingualNeural";

/** The default voice when it is listed, else the first en-US voice, else the first voice. */
export function defaultVoiceName(voices: { shortName: string; locale: string }[] = BUILTIN_VOICES): string {
    if (voices.some((v) => v.shortName === DEFAULT_VOICE)) return DEFAULT_VOICE;
    return voices.find((v) => v.locale === "en-US")?.shortName ?? voices[0]?.shortName ?? DEFAULT_VOICE;
}
