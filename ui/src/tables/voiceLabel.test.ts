import { describe, expect, it } from "vitest";
import { nameFromVoiceId, voiceLabel } from "./voiceLabel";

describe("voiceLabel", () => {
    it.each([
        ["", [], "Default voice"],
        ["en-US-AndrewMultilingualNeural", [], "AndrewMultilingual - English (United States)"],
        [
            "en-GB-SoniaNeural",
            [{ shortName: "en-GB-SoniaNeural", friendly: "Sonia - English (UK)" }],
            "Sonia - English (UK)",
        ],
        ["af_bella", [{ shortName: "af_bella", friendly: "Bella" }], "Bella"],
        ["af_bella", [], "Bella"],
        ["de-DE-KatjaNeural", [], "Katja"],
        ["preset:alba", [], "Alba"],
        ["aura-2-thalia-en", [{ shortName: "aura-2-thalia-en", friendly: "" }], "Aura 2 Thalia En"],
        ["21m00Tcm4TlvDq8ikWAM", [{ shortName: "21m00Tcm4TlvDq8ikWAM", friendly: "Rachel" }], "Rachel"],
    ])("%s", (id, listed, label) => {
        expect(voiceLabel(id, listed)).toBe(label);
    });

    it.each([
        ["zh-Hans-CN-XiaoxiaoNeural", "Xiaoxiao"],
        ["voice/with/slashes", "voice/with/slashes"],
    ])("reads %s", (id, name) => {
        expect(nameFromVoiceId(id)).toBe(name);
    });
});
