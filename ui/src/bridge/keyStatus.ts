// The key store's status answer: one row per asked key name saying whether a value is stored for it.

export interface KeyStatusRow {
    key: string;
    isSet: boolean;
}

/** The status answer as a map of key name to stored; undefined when the answer is not a list. */
export function keyStatusOf(answer: unknown): Record<string, boolean> | undefined {
    if (!Array.isArray(answer)) return undefined;
    const out: Record<string, boolean> = {};
    for (const row of answer as unknown[]) {
        const r = row as Partial<Record<keyof KeyStatusRow, unknown>> | null;
        if (typeof r === "object" && r !== null && typeof r.key === "string") out[r.key] = r.isSet === true;
    }
    return out;
}
