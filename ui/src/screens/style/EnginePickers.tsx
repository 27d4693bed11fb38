// The image-service, image-model and stock-library pickers of a project's automatic visuals.

import { useEffect, useState } from "react";
import { inWindow, keychain, KEYS_CHANGED, visuals } from "../../bridge/api";
import type { Project } from "../../project/document";
import { appStore } from "../../store/instance";
import { IMAGE_SERVICES, STOCK_SOURCES } from "../../tables/services";
import { storedKeys } from "../voice/voiceModel";
import {
    chooseImageService,
    chosenModel,
    imageServiceOptions,
    imageServiceUsable,
    keyWarning,
    modelLabel,
    modelsStatus,
    offeredModels,
    readImageModels,
    readStockSources,
    stockOptions,
    type ImageModel,
    type PickerOption,
} from "./enginesModel";

const SELECT = "min-w-0 rounded-lg border border-border bg-surface px-2 py-1";
const IMAGE_KEYS = IMAGE_SERVICES.flatMap((s) => (s.key ? [s.key] : []));

/** The stored image-service keys, read again whenever a key changes; undefined while unknown. */
function useImageKeys(): Set<string> | undefined {
    const [keys, setKeys] = useState<Set<string> | undefined>();
    useEffect(() => {
        if (!inWindow()) return;
        let live = true;
        const load = () =>
            keychain
                .status(IMAGE_KEYS)
                .then((a) => live && setKeys(storedKeys(a)))
                .catch(() => live && setKeys(undefined));
        load();
        window.addEventListener(KEYS_CHANGED, load);
        return () => {
            live = false;
            window.removeEventListener(KEYS_CHANGED, load);
        };
    }, []);
    return keys;
}

/** The models of an image service, listed again when the service or a key changes. */
function useImageModels(provider: string): { models: ImageModel[]; loading: boolean } {
    const [state, setState] = useState<{ provider: string; models: ImageModel[] } | undefined>();
    useEffect(() => {
        if (!inWindow()) return;
        let live = true;
        const load = () =>
            visuals
                .listModels(provider)
                .then((a) => live && setState({ provider, models: readImageModels(a) }))
                .catch(() => live && setState({ provider, models: [] }));
        void load();
        window.addEventListener(KEYS_CHANGED, load);
        return () => {
            live = false;
            window.removeEventListener(KEYS_CHANGED, load);
        };
    }, [provider]);
    if (!inWindow()) return { models: [], loading: false };
    return state?.provider === provider ? { models: state.models, loading: false } : { models: [], loading: true };
}

function Options({ options }: { options: PickerOption[] }) {
    return options.map((o) => (
        <option key={o.id || o.label} value={o.id} disabled={o.disabled}>
            {o.label}
        </option>
    ));
}

export function ImagePicker({ project }: { project: Project }) {
    const keys = useImageKeys();
    const auto = project.auto;
    const { models, loading } = useImageModels(auto.imageProvider);
    const offered = offeredModels(models, project.consistency);
    const model = chosenModel(offered, auto.imageModel);
    // A model no longer listed gives way to the saved choice or the first listed one.
    useEffect(() => {
        if (!loading && offered.length > 0 && model !== auto.imageModel)
            appStore.getState().patchProject({ auto: { ...auto, imageModel: model } });
    }, [loading, offered.length, model, auto]);
    const status = modelsStatus(loading, offered.length);
    const warning = keyWarning(
        IMAGE_SERVICES.find((s) => s.id === auto.imageProvider),
        imageServiceUsable(keys),
    );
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
        </div>
    );
}

/** The stock sources usable for the project's kind of footage, as `stock_sources` lists them. */
function useStockSources(kind: string): Set<string> | undefined {
    const [state, setState] = useState<{ kind: string; ids: Set<string> | undefined } | undefined>();
    useEffect(() => {
        if (!inWindow()) return;
        let live = true;
        const load = () =>
            visuals
                .stockSources(kind)
                .then((a) => live && setState({ kind, ids: readStockSources(a) }))
                .catch(() => live && setState({ kind, ids: undefined }));
        void load();
        window.addEventListener(KEYS_CHANGED, load);
        return () => {
            live = false;
            window.removeEventListener(KEYS_CHANGED, load);
        };
    }, [kind]);
    return state?.kind === kind ? state.ids : undefined;
}

export function StockPicker({ project }: { project: Project }) {
    const available = useStockSources(project.sourceMode === "stock-video" ? "video" : "image");
    const auto = project.auto;
    const usable = (id: string) => id === "auto" || available === undefined || available.has(id);
    const warning = keyWarning(
        STOCK_SOURCES.find((s) => s.id === auto.stockProvider),
        (s) => usable(s.id),
    );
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
