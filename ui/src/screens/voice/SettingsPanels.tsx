// The sound and hearing settings as the wizard and the Script stage show them.

import type { Project } from "../../project/document";
import { MusicPanel } from "./MusicPanel";
import { SpokenLanguagePicker, TranscriptionPicker, VisionPicker } from "./Pickers";
import { VoicePicker } from "./VoicePicker";
import { VoicePreview } from "./VoicePreview";

export const RECORDING_NOTE =
    "Your recording is the narration — nothing is generated for it, and the speech settings do not apply. Music and sound effects still do.";

/** The narration voice with its preview (not for a recording), then the music. */
export function SoundSettings({ project }: { project: Project }) {
    return (
        <div className="flex flex-col gap-5">
            {project.scriptSource === "voiceover" ? (
                <p className="text-sm text-muted">{RECORDING_NOTE}</p>
            ) : (
                <div className="flex flex-col gap-2">
                    <VoicePicker project={project} sliders="rate" />
                    <VoicePreview project={project} />
                </div>
            )}
            <MusicPanel project={project} />
        </div>
    );
}

/** The transcription service, the spoken language and the vision model. */
export function HearingSettings({ project }: { project: Project }) {
    return (
        <div className="flex flex-col gap-4">
            <TranscriptionPicker project={project} />
            <SpokenLanguagePicker project={project} />
            <VisionPicker project={project} />
        </div>
    );
}
