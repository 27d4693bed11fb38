// The toolbar's Subtitles button, shared by the Timeline and the doodle Timeline: it saves the video's
// subtitles and shows its progress and outcome in its own label.
import { useState } from "react";
import type { Project } from "../../project/document";
import { pressSubtitles, subtitlesButtonLabel, type SubtitlesButtonState } from "../../render/subtitlesExport";
import { windowSubtitlesDeps } from "../../wiring/exportWiring";
import { Button } from "../shell/kit";

export function SubtitlesButton({
    project,
    button,
}: {
    project: Project;
    button: { enabled: boolean; title?: string };
}) {
    const [state, setState] = useState<SubtitlesButtonState>("idle");
    return (
        <Button
            id="subtitles"
            title={button.title}
            disabled={!button.enabled || state === "saving"}
            onClick={() => void pressSubtitles(project, windowSubtitlesDeps(), setState)}
        >
            {state === "saving" ? (
                <span className="animate-spin" aria-label="Saving">
                    ◌
                </span>
            ) : (
                subtitlesButtonLabel(state)
            )}
        </Button>
    );
}
