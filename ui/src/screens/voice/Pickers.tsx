// The transcription service, the spoken language and the picture-reading (vision) model of a project.

import type { Project } from "../../project/document";
import { appStore } from "../../store/instance";
import { transcriptionLanguages } from "../../tables/languages";
import { resolveVision, VISION_PROVIDERS } from "../../tables/models";
import { useStoredKeys } from "./useStoredKeys";
import { languageFor, spokenLanguageNote, transcriptionNote, transcriptionRows } from "./voiceModel";

const SELECT = "rounded-lg border border-border bg-surface px-2 py-1";

export function TranscriptionPicker({ project, label = "Transcription" }: { project: Project; label?: string }) {
    const keys = useStoredKeys();
    const choose = (transcription: string) => {
        // A spoken language the new service does not know is cleared.
        const language = languageFor(project.transcriptionLanguage, transcriptionLanguages(transcription));
        appStore.getState().patchProject({ transcription, transcriptionLanguage: language });
    };
    return (
        <label className="flex flex-col gap-1 text-sm" data-panel="transcription">
            <span className="text-xs text-muted">{label}</span>
            <select
                aria-label={label}
                id="transcription-service"
                className={SELECT}
                value={project.transcription}
                onChange={(e) => choose(e.target.value)}
            >
                {transcriptionRows(keys).map((r) => (
                    <option key={r.id} value={r.id}>
                        {r.label}
                    </option>
                ))}
            </select>
            <span className="text-xs text-muted">{transcriptionNote(project.transcription, keys)}</span>
        </label>
    );
}

export function SpokenLanguagePicker({ project }: { project: Project }) {
    const languages = transcriptionLanguages(project.transcription);
    const value = languageFor(project.transcriptionLanguage, languages) ?? "";
    return (
        <label className="flex flex-col gap-1 text-sm" data-panel="spoken-language">
            <span className="text-xs text-muted">Spoken language</span>
            <select
                aria-label="Spoken language"
                className={SELECT}
                value={value}
                onChange={(e) =>
                    appStore.getState().patchProject({ transcriptionLanguage: e.target.value || undefined })
                }
            >
                <option value="">Auto-detect</option>
                {languages.map((l) => (
                    <option key={l.code} value={l.code}>
                        {l.name}
                    </option>
                ))}
            </select>
            <span className="text-xs text-muted">
                The recording is transcribed as this language. {spokenLanguageNote(project.transcription)}
            </span>
        </label>
    );
}

export function VisionPicker({ project }: { project: Project }) {
    const vision = resolveVision(project.vision);
    const provider = VISION_PROVIDERS.find((p) => p.id === vision.provider);
    const pick = (id: string) => {
        const p = VISION_PROVIDERS.find((x) => x.id === id);
        appStore
            .getState()
            .patchProject({ vision: !p || id === "auto" ? undefined : { provider: id, model: p.models[0]?.id ?? "" } });
    };
    return (
        <div className="flex flex-col gap-1 text-sm" data-panel="vision">
            <span className="text-xs text-muted">Vision model</span>
            <div className="flex min-w-0 gap-2">
                <select
                    aria-label="Vision provider"
                    className={`${SELECT} min-w-0 max-w-full`}
                    value={vision.provider}
                    onChange={(e) => pick(e.target.value)}
                >
                    {VISION_PROVIDERS.map((p) => (
                        <option key={p.id} value={p.id}>
                            {p.label}
                        </option>
                    ))}
                </select>
                {provider && provider.models.length > 0 && (
                    <select
                        aria-label="Vision model"
                        className={`${SELECT} min-w-0 max-w-full`}
                        value={vision.model}
                        onChange={(e) =>
                            appStore
                                .getState()
                                .patchProject({ vision: { provider: vision.provider, model: e.target.value } })
                        }
                    >
                        {provider.models.map((m) => (
                            <option key={m.id} value={m.id}>
                                {m.label}
                            </option>
                        ))}
                    </select>
                )}
            </div>
            <span className="text-xs text-muted">
                Finds what the narration names in each picture, so the camera moves to it and circles, callouts and
                stick figures land on it. Each picture is looked at once, small. Without a key for the one you pick, the
                first provider you have a key for is used. A picture already looked at keeps its answer: use Find things
                on it to look again.
            </span>
        </div>
    );
}
