// Edits of the open project's voice settings.

import { appStore } from "../../store/instance";
import type { VoiceSettings } from "./voiceModel";

/** Changes fields of the open project's voice (read fresh, so answers arriving late never undo other edits). */
export function patchVoice(fields: Partial<VoiceSettings>): void {
    const p = appStore.getState().project;
    if (p) appStore.getState().patchProject({ voice: { ...p.voice, ...fields } });
}

/**
 * Brings the voice in line with what its service offers (a model or voice no longer listed): the screen's own
 * correction, not the user's edit, so it is written with the next edit and never on its own.
 */
export function settleVoice(fields: Partial<VoiceSettings>): void {
    const p = appStore.getState().project;
    if (p) appStore.getState().settleProject({ voice: { ...p.voice, ...fields } });
}
