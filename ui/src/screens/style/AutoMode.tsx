// The auto-mode switch: what a run does on its own, the picture sources it uses and whether it keeps going past
// failures.

import type { Project } from "../../project/document";
import { appStore } from "../../store/instance";
import { ImagePicker, StockPicker } from "./EnginePickers";
import { AUTO_HINT, AUTO_TITLE, autoFillText, showsImagePicker, showsStockPicker } from "./enginesModel";

/** The picture sources an automatic run uses, by the project's source. */
export function PictureSources({ project }: { project: Project }) {
    return (
        <div className="flex flex-col gap-2" data-panel="picture-sources">
            {showsImagePicker(project) && <ImagePicker project={project} />}
            {showsStockPicker(project) && <StockPicker project={project} />}
        </div>
    );
}

export function AutoMode({ project, sources = true }: { project: Project; sources?: boolean }) {
    const auto = project.auto;
    const set = (fields: Partial<Project["auto"]>) =>
        appStore.getState().patchProject({ auto: { ...auto, ...fields } });
    return (
        <section
            className="flex flex-col gap-2 rounded-xl border border-border bg-surface p-4 text-sm"
            data-panel="auto-mode"
        >
            <label className="flex items-start gap-2">
                <input
                    type="checkbox"
                    data-switch="auto"
                    checked={auto.enabled}
                    onChange={(e) => set({ enabled: e.target.checked })}
                    className="mt-1"
                />
                <span className="flex flex-col">
                    <span className="font-medium">{AUTO_TITLE}</span>
                    <span className="text-xs text-muted">{AUTO_HINT}</span>
                </span>
            </label>
            {auto.enabled && (
                <>
                    <ul className="ml-6 list-disc text-xs text-muted">
                        <li>Narration + captions</li>
                        <li>{autoFillText(project)}</li>
                    </ul>
                    {sources && <PictureSources project={project} />}
                    <label className="flex items-center gap-2">
                        <input
                            type="checkbox"
                            checked={auto.continueOnError}
                            onChange={(e) => set({ continueOnError: e.target.checked })}
                        />
                        Keep going past failures
                    </label>
                </>
            )}
        </section>
    );
}
