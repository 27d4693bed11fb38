// The local record of words the drawing libraries did not know (characters, actions, objects and
// motions the director asked for), so that gaps of the catalogues show up.
export type MissKind = "character" | "action" | "object" | "motion";

export interface LibraryMiss {
    kind: MissKind;
    name: string;
    /** The narration the miss came from. */
    line: string;
}

interface MissEntry {
    kind: string;
    name: string;
    count: number;
    line: string;
}

export interface MissStore {
    getItem(key: string): string | null;
    setItem(key: string, value: string): void;
}

export interface MissDeps {
    storage: MissStore | null | undefined;
    log: (level: "info", text: string) => void;
}

export const MISSES_KEY = "lumarro.libraryMisses";
export const MISSES_KEPT = 300;

let defaultLog: MissDeps["log"] = () => {};

/** Sets where miss lines are logged when no log is given (the interface's native log). */
export function setMissLog(log: MissDeps["log"]): void {
    defaultLog = log;
}

function defaultStorage(): MissStore | null {
    try {
        return typeof localStorage === "undefined" ? null : localStorage;
    } catch {
        return null;
    }
}

function readRecord(storage: MissStore | null | undefined): Record<string, MissEntry> {
    try {
        const data = JSON.parse(storage?.getItem(MISSES_KEY) ?? "{}") as unknown;
        if (!data || typeof data !== "object" || Array.isArray(data)) return {};
        return data as Record<string, MissEntry>;
    } catch {
        return {};
    }
}

/** Logs each miss, counts it in the stored record and keeps the 300 entries with the highest counts. */
export function recordLibraryMisses(
    misses: readonly LibraryMiss[],
    deps: MissDeps = { storage: defaultStorage(), log: defaultLog },
): void {
    if (misses.length === 0) return;
    const record = readRecord(deps.storage);
    for (const miss of misses) {
        const line = Array.from(miss.line).slice(0, 90).join("");
        deps.log("info", `Library miss: ${miss.kind} "${miss.name}" for "${line}"`);
        const key = `${miss.kind}:${miss.name}`;
        const before = record[key];
        const count = (typeof before?.count === "number" && Number.isFinite(before.count) ? before.count : 0) + 1;
        record[key] = { kind: miss.kind, name: miss.name, count, line };
    }
    const kept = Object.entries(record)
        .sort(([, a], [, b]) => (b?.count ?? 0) - (a?.count ?? 0))
        .slice(0, MISSES_KEPT);
    try {
        deps.storage?.setItem(MISSES_KEY, JSON.stringify(Object.fromEntries(kept)));
    } catch {
        // A full or disabled storage only loses the record.
    }
}
