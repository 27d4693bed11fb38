// The image-service, image-model and stock-library pickers and the auto-mode panel: which services are offered
// (hidden without their key unless chosen), how a model is labelled, which model stays chosen, and the texts.

import type { Project } from "../../project/document";
import {
    IMAGE_SERVICES,
    offeredImageServices,
    REFERENCE_SERVICES,
    STOCK_SOURCES,
    type Service,
} from "../../tables/services";

export interface PickerOption {
    id: string;
    label: string;
    disabled?: boolean;
}

/** An image model as `image_list_models` lists it. */
export interface ImageModel {
    id: string;
    label: string;
    maxRefs?: number;
    costPer1k?: number;
}

const usable = (s: Service, keys: ReadonlySet<string> | undefined) => !s.key || keys === undefined || keys.has(s.key);

/** The entry that stands for the services hidden for want of a key. */
export function moreServicesText(n: number): string {
    return `+${n} more — add ${n === 1 ? "its key" : "their keys"} in Settings`;
}

export function missingKeyText(label: string): string {
    return `No API key for ${label}. Add it in Settings, or pick another provider.`;
}

/**
 * The options of a service picker: the usable services, the current one even when not usable (" (no API key)"),
 * and a disabled entry counting the others.
 */
export function serviceOptions(
    services: readonly Service[],
    current: string,
    isUsable: (s: Service) => boolean,
): PickerOption[] {
    const out: PickerOption[] = [];
    let hidden = 0;
    for (const s of services) {
        if (isUsable(s)) out.push({ id: s.id, label: s.label });
        else if (s.id === current) out.push({ id: s.id, label: `${s.label} (no API key)` });
        else hidden++;
    }
    if (hidden > 0) out.push({ id: "", label: moreServicesText(hidden), disabled: true });
    return out;
}

/**
 * The image services offered (with consistent characters, only those that keep characters consistent); `keys`
 * undefined means key presence is unknown and nothing is hidden.
 */
export function imageServiceOptions(p: Pick<Project, "auto" | "consistency">, keys: ReadonlySet<string> | undefined) {
    // The service that makes the pictures is always listed, also one that cannot keep characters consistent.
    const offered = offeredImageServices(p.consistency);
    const current = IMAGE_SERVICES.find((s) => s.id === p.auto.imageProvider);
    const listed = current && !offered.includes(current) ? [current, ...offered] : offered;
    return serviceOptions(listed, p.auto.imageProvider, (s) => usable(s, keys));
}

/**
 * Said under the pickers when consistent characters are asked of a service that makes every picture on its own (it
 * takes no reference pictures): the pictures are made, the characters may differ.
 */
export function consistencyNote(p: Pick<Project, "auto" | "consistency">): string | undefined {
    if (!p.consistency || REFERENCE_SERVICES.includes(p.auto.imageProvider)) return undefined;
    const label = IMAGE_SERVICES.find((s) => s.id === p.auto.imageProvider)?.label ?? "This service";
    return `${label} makes each picture on its own, so the characters may look different from one picture to the next. Runware or your own image server keeps them the same.`;
}

/** The sources `stock_sources` lists as usable, read leniently; undefined when the answer cannot be read. */
export function readStockSources(answer: unknown): Set<string> | undefined {
    if (!Array.isArray(answer)) return undefined;
    return new Set(answer.flatMap((r) => (typeof r?.id === "string" ? [r.id as string] : [])));
}

/**
 * The stock libraries: "All available sources" or one source; a source is usable when `stock_sources` lists it
 * (undefined: not known yet, nothing is hidden).
 */
export function stockOptions(p: Pick<Project, "auto">, available: ReadonlySet<string> | undefined) {
    return serviceOptions(
        STOCK_SOURCES,
        p.auto.stockProvider,
        (s) => s.id === "auto" || available === undefined || available.has(s.id),
    );
}

/** The warning for a chosen service that cannot be used for want of its key. */
function keyWarning(service: Service | undefined, isUsable: (s: Service) => boolean): string | undefined {
    return service && !isUsable(service) ? missingKeyText(service.label) : undefined;
}

const imageServiceUsable = (keys: ReadonlySet<string> | undefined) => (s: Service) => usable(s, keys);

/** The warning for the project's image service when it has no key; none while the keys are unknown. */
export function imageKeyWarning(p: Pick<Project, "auto">, keys: ReadonlySet<string> | undefined): string | undefined {
    return keyWarning(
        IMAGE_SERVICES.find((s) => s.id === p.auto.imageProvider),
        imageServiceUsable(keys),
    );
}

/**
 * The warning for the project's stock library when it cannot be searched, from the libraries the native side can
 * search for the project's kind of footage; none while those are unknown ("auto" searches whatever can be).
 */
export function stockKeyWarning(
    p: Pick<Project, "auto">,
    available: ReadonlySet<string> | undefined,
): string | undefined {
    return keyWarning(
        STOCK_SOURCES.find((s) => s.id === p.auto.stockProvider),
        (s) => s.id === "auto" || available === undefined || available.has(s.id),
    );
}

/** The models listed by the service, read leniently: entries without an id are skipped. */
export function readImageModels(answer: unknown): ImageModel[] {
    if (!Array.isArray(answer)) return [];
    return answer.flatMap((m) => {
        const r = (typeof m === "object" && m !== null ? m : {}) as Record<string, unknown>;
        if (typeof r.id !== "string" || r.id === "") return [];
        const out: ImageModel = { id: r.id, label: typeof r.label === "string" && r.label ? r.label : r.id };
        if (typeof r.maxRefs === "number") out.maxRefs = r.maxRefs;
        if (typeof r.costPer1k === "number" && Number.isFinite(r.costPer1k)) out.costPer1k = r.costPer1k;
        return [out];
    });
}

/** A price per thousand pictures: two decimals under $10, else whole dollars. */
export function priceText(costPer1k: number): string {
    return costPer1k < 10 ? `$${costPer1k.toFixed(2)}/1k` : `$${Math.round(costPer1k)}/1k`;
}

/** A model as the picker shows it: its label, its reference count with consistent characters, and its price. */
export function modelLabel(m: ImageModel, consistency: boolean | undefined): string {
    let out = m.label;
    if (consistency && m.maxRefs) out += ` · ${m.maxRefs} refs`;
    if (m.costPer1k !== undefined) out += ` · ${priceText(m.costPer1k)}`;
    return out;
}

/**
 * The models offered: with consistent characters, only those that accept reference pictures; all of a service whose
 * models take none (it makes the pictures all the same, without references).
 */
export function offeredModels(list: readonly ImageModel[], consistency: boolean | undefined): ImageModel[] {
    const withRefs = list.filter((m) => (m.maxRefs ?? 0) > 0);
    return consistency && withRefs.length > 0 ? withRefs : [...list];
}

/** The model kept chosen: the saved one when listed, else the first listed model (blank when none). */
export function chosenModel(list: readonly ImageModel[], saved: string): string {
    return list.some((m) => m.id === saved) ? saved : (list[0]?.id ?? "");
}

export function modelsStatus(loading: boolean, count: number): string | undefined {
    if (loading) return "Loading models…";
    return count === 0 ? "No models — check the key" : undefined;
}

/** Changing the image service clears the model; the first listed model is then taken. */
export function chooseImageService(p: Pick<Project, "auto">, id: string): Pick<Project, "auto"> {
    return { auto: { ...p.auto, imageProvider: id, imageModel: "" } };
}

/**
 * Switching consistent characters on moves the image service to Runware unless the chosen one keeps characters
 * consistent (the model is then chosen again).
 */
export function setConsistency(p: Pick<Project, "auto">, on: boolean): Pick<Project, "auto" | "consistency"> {
    if (!on || REFERENCE_SERVICES.includes(p.auto.imageProvider)) return { consistency: on, auto: p.auto };
    return { consistency: true, ...chooseImageService(p, "runware") };
}

/** The pickers are shown for AI-image, stock and director projects. */
export function showsImagePicker(p: Pick<Project, "sourceMode">): boolean {
    return p.sourceMode === "ai-image" || p.sourceMode === "ai-director";
}

export function showsStockPicker(p: Pick<Project, "sourceMode">): boolean {
    return p.sourceMode !== "ai-image";
}

export const AUTO_TITLE = "Auto mode";
export const AUTO_HINT =
    "Writes the prompts, then voices and fills every scene on its own. Review and swap anything afterwards.";

/** What auto mode fills the scenes with, by the project's source. */
export function autoFillText(p: Pick<Project, "sourceMode">): string {
    switch (p.sourceMode) {
        case "ai-director":
            return "Shots planned, then filled from whichever source each one needs";
        case "ai-image":
            return "A new AI image every 2–3s, over unbroken narration";
        case "stock-image":
            return "Best-matching photos, picked for you — a new one every 2–3s";
        default:
            return "Best-matching clips, picked for you — a new one every 2–3s";
    }
}
