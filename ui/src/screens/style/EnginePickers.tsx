// The image-service, image-model and stock-library pickers of a project's automatic visuals.

import { useEffect, useState } from "react";
import { inWindow, KEYS_CHANGED, visuals } from "../../bridge/api";
import type { Project } from "../../project/document";
import { appStore } from "../../store/instance";
import { IMAGE_SERVICES } from "../../tables/services";
import { useStoredKeys } from "../voice/useStoredKeys";
import {
    chooseImageService,
    chosenModel,
    consistencyNote,
    imageKeyWarning,
    imageServiceOptions,
    modelLabel,
    modelsStatus,
    offeredModels,
    readImageModels,
    readStockSources,
    stockKeyWarning,
    stockOptions,
    type ImageModel,
    type PickerOption,
} from "./enginesModel";

const SELECT = "min-w-0 rounded-lg border border-border bg-surface px-2 py-1";
const IMAGE_KEYS = IMAGE_SERVICES.flatMap((s) => (s.key ? [s.key] : []));

/**
 * What a native call answers for a key (a service, a kind of footage), asked again whenever a service key is stored
 * or removed; undefined until the answer for this key is in, and outside the desktop window.
 */
function useKeyedAnswer<T>(key: string, ask: (key: string) => Promise<unknown>, read: (answer: unknown) => T) {
    const [state, setState] = useState<{ key: string; value: T } | undefined>();
    useEffect(() => {
        if (!inWindow()) return;
        let live = true;
        const load = () =>
            ask(key)
                .then((a) => live && setState({ key, value: read(a) }))
                .catch(() => live && setState({ key, value: read(undefined) }));
        void load();
        window.addEventListener(KEYS_CHANGED, load);
        return () => {
            live = false;
            window.removeEventListener(KEYS_CHANGED, load);
        };
        // The reading functions are fixed per caller; only the key starts a new question.
        // eslint-disable-next-line react-hooks/exhaustive-deps
    }, [key]);
    return state?.key === key ? state.value : undefined;
}

function Options({ options }: { options: PickerOption[] }) {
    return options.map((o) => (
        <option key={o.id || o.label} value={o.id} disabled={o.disabled}>
            {o.label}
        </option>
    ));
}

/** The models an image service lists, asked again when a key changes; undefined while unknown. */
export function useImageModels(provider: string): ImageModel[] | undefined {
    return useKeyedAnswer(provider, visuals.listModels, readImageModels);
}

export function ImagePicker({ project }: { project: Project }) {
    const keys = useStoredKeys(IMAGE_KEYS);
    const auto = project.auto;
    const listed = useImageModels(auto.imageProvider);
    const loading = inWindow() && listed === undefined;
    const models = listed ?? [];
    const offered = offeredModels(models, project.consistency);
    const model = chosenModel(offered, auto.imageModel);
    // A model no longer listed gives way to the saved choice or the first listed one.
    useEffect(() => {
        if (!loading && offered.length > 0 && model !== auto.imageModel)
            appStore.getState().settleProject({ auto: { ...auto, imageModel: model } });
    }, [loading, offered.length, model, auto]);
    const status = modelsStatus(loading, offered.length);
    const note = consistencyNote(project);
    const warning = imageKeyWarning(project, keys);
    return (
        <div className="flex flex-col gap-2 text-sm" data-panel="image-picker">
            <label className="flex flex-col gap-1">
                <span className="text-xs text-muted">Image provider</span>
                <select
                    aria-label="Image provider"
                    className={SELECT}
                    value={auto.imageProvider}
                    onChange={(e) => appStore.getState().patchProject(chooseImageService(project, e.target.value))}
                >
                    <Options options={imageServiceOptions(project, keys)} />
                </select>
            </label>
            <label className="flex flex-col gap-1">
                <span className="text-xs text-muted">Image model</span>
                <select
                    aria-label="Image model"
                    className={SELECT}
                    value={model}
                    disabled={status !== undefined}
                    onChange={(e) =>
                        appStore.getState().patchProject({ auto: { ...auto, imageModel: e.target.value } })
                    }
                >
                    {status ? (
                        <option value={model}>{status}</option>
                    ) : (
                        offered.map((m) => (
                            <option key={m.id} value={m.id}>
                                {modelLabel(m, project.consistency)}
                            </option>
                        ))
                    )}
                </select>
            </label>
            {warning && <p className="text-xs text-danger">{warning}</p>}
            {note && (
                <p className="text-xs text-muted" data-consistency-note>
                    {note}
                </p>
            )}
        </div>
    );
}

/** The stock libraries that can be searched for the project's kind of footage; undefined while unknown. */
export function useStockSources(project: Pick<Project, "sourceMode">): ReadonlySet<string> | undefined {
    return useKeyedAnswer(
        project.sourceMode === "stock-video" ? "video" : "image",
        visuals.stockSources,
        readStockSources,
    );
}

export function StockPicker({ project }: { project: Project }) {
    const available = useStockSources(project);
    const auto = project.auto;
    const warning = stockKeyWarning(project, available);
    return (
        <label className="flex flex-col gap-1 text-sm" data-panel="stock-picker">
            <span className="text-xs text-muted">Stock library</span>
            <select
                aria-label="Stock library"
                className={SELECT}
                value={auto.stockProvider}
                onChange={(e) => appStore.getState().patchProject({ auto: { ...auto, stockProvider: e.target.value } })}
            >
                <Options options={stockOptions(project, available)} />
            </select>
            {warning && <span className="text-xs text-danger">{warning}</span>}
        </label>
    );
}
