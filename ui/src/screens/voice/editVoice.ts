// Edits of the open project's voice settings.

import { appStore } from "../../store/instance";
import type { VoiceSettings } from "./voiceModel";

/** Changes fields of the open project's voice (read fresh, so answers arriving late never undo other edits). */
export function patchVoice(fields: Partial<VoiceSettings>): void {
    const p = appStore.getState().project;
    if (p) appStore.getState().patchProject({ voice: { ...p.voice, ...fields } });
}
