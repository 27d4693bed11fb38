// The speech service's request for a text in the project's voice: the one shape the Voice stage, its sample and the
// automatic run send.

import type { Project } from "./document";

/** The speech request for a text in a voice. */
export function ttsRequest(
    projectId: string,
    sceneId: string,
    v: Project["voice"],
    text: string,
): Record<string, unknown> {
    return {
        projectId,
        sceneId,
        provider: v.provider,
        model: v.model,
        text,
        voice: v.name,
        rate: v.rate,
        pitch: v.pitch,
        stability: v.stability,
        similarity: v.similarity,
        style: v.style,
        speakerBoost: v.speakerBoost,
        temperature: v.temperature,
    };
}
