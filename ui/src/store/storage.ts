// The interface's own preferences in the web view's local storage. Every read and write tolerates a storage that
// is missing or throws (private modes, full quota, a disabled web view feature): reads fall back to the default.

export interface StorageLike {
    getItem(key: string): string | null;
    setItem(key: string, value: string): void;
    removeItem(key: string): void;
}

export const KEYS = {
    theme: "lumarro:theme",
    onboarding: "lumarro:onboarding",
    wizardDefaults: "lumarro:wizard-defaults",
    projectsLayout: "lumarro:projectsLayout",
    timelineHeight: "lumarro:timelineHeight",
    hiddenLanes: "lumarro:hiddenLanes",
    inspectorClosed: "lumarro:inspectorClosed",
    scriptPanelTab: "lumarro:scriptPanelTab",
    characters: "lumarro.characters",
    channelHost: "lumarro.channelHost",
    customStyles: "lumarro.customStyles",
    editMemory: "lumarro.editMemory.v1",
    libraryMisses: "lumarro.libraryMisses",
} as const;

export type Theme = "light" | "dark";
export type ScriptPanelTab = "visuals" | "audio" | "effects" | "ai";

/** Typed access to the interface's keys over a storage that may be absent or throw. */
export class Prefs {
    constructor(private readonly storage: StorageLike | null | undefined) {}

    get(key: string): string | null {
        try {
            return this.storage ? this.storage.getItem(key) : null;
        } catch {
            return null;
        }
    }

    /** Whether the value could be read at all (absent counts as readable). */
    readable(key: string): boolean {
        try {
            if (!this.storage) return false;
            this.storage.getItem(key);
            return true;
        } catch {
            return false;
        }
    }

    set(key: string, value: string): boolean {
        try {
            if (!this.storage) return false;
            this.storage.setItem(key, value);
            return true;
        } catch {
            return false;
        }
    }

    remove(key: string): void {
        try {
            this.storage?.removeItem(key);
        } catch {
            // nothing to do: the value simply stays
        }
    }

    getJson(key: string): unknown {
        const text = this.get(key);
        if (text === null) return undefined;
        try {
            return JSON.parse(text) as unknown;
        } catch {
            return undefined;
        }
    }

    setJson(key: string, value: unknown): boolean {
        return this.set(key, JSON.stringify(value));
    }

    theme(): Theme {
        return this.get(KEYS.theme) === "dark" ? "dark" : "light";
    }

    /** The introduction counts as finished when it was, or when storage cannot be read. */
    onboardingDone(): boolean {
        if (!this.readable(KEYS.onboarding)) return true;
        return this.get(KEYS.onboarding) === "1";
    }

    projectsLayout(): "list" | "grid" {
        return this.get(KEYS.projectsLayout) === "list" ? "list" : "grid";
    }

    timelineHeight(): number | undefined {
        const text = this.get(KEYS.timelineHeight);
        const n = text === null ? NaN : Number(text);
        return Number.isFinite(n) && n >= 180 ? n : undefined;
    }

    stringList(key: string): string[] {
        const v = this.getJson(key);
        return Array.isArray(v) ? v.filter((x): x is string => typeof x === "string") : [];
    }

    hiddenLanes(): string[] {
        return this.stringList(KEYS.hiddenLanes);
    }

    inspectorClosed(): string[] {
        return this.stringList(KEYS.inspectorClosed);
    }

    scriptPanelTab(): ScriptPanelTab {
        const v = this.get(KEYS.scriptPanelTab);
        return v === "audio" || v === "effects" || v === "ai" ? v : "visuals";
    }

    channelHost(): string | undefined {
        return this.get(KEYS.channelHost) ?? undefined;
    }

    /** The last exports' editing choices, newest first: the first 12 entries with a string project id, one per project. */
    editMemory(): Record<string, unknown>[] {
        const v = this.getJson(KEYS.editMemory);
        if (!Array.isArray(v)) return [];
        const seen = new Set<unknown>();
        return v
            .filter((e): e is Record<string, unknown> => isObject(e) && typeof e.projectId === "string")
            .filter((e) => !seen.has(e.projectId) && seen.add(e.projectId))
            .slice(0, 12);
    }

    /** Things the drawing library lacked, kept to the 300 most frequent. */
    libraryMisses(): Record<string, { count: number; line?: string }> {
        const v = this.getJson(KEYS.libraryMisses);
        if (!isObject(v)) return {};
        const entries = Object.entries(v).filter(
            (e): e is [string, { count: number; line?: string }] =>
                isObject(e[1]) && typeof e[1].count === "number" && Number.isFinite(e[1].count),
        );
        entries.sort((a, b) => b[1].count - a[1].count);
        return Object.fromEntries(entries.slice(0, 300));
    }
}

function isObject(v: unknown): v is Record<string, unknown> {
    return typeof v === "object" && v !== null && !Array.isArray(v);
}
