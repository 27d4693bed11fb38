// The service keys' rows as the Settings view and the setup guide read them (the table itself is in
// tables/serviceKeys.ts), the plan badge of the keys whose plan can be asked for, and the reading of the key
// store's status answer.

import { keyStatusOf } from "../../bridge/keyStatus";
import { KEY_GROUPS, KEY_TABLE, type KeyGroup, type KeySpec, type Pricing } from "../../tables/serviceKeys";

export { KEY_GROUPS, KEY_TABLE, type KeyGroup, type KeySpec, type Pricing };

export const ALL_KEYS = KEY_TABLE.map((k) => k.key);

export function keySpec(key: string): KeySpec {
    const spec = KEY_TABLE.find((k) => k.key === key);
    if (!spec) throw new Error(`unknown key ${key}`);
    return spec;
}

export function keysOf(group: KeyGroup): KeySpec[] {
    return KEY_TABLE.filter((k) => k.group === group);
}

/** The keys of a group that stand for a service of their own (not the helper keys without a price). */
export function pricedKeysOf(group: KeyGroup): KeySpec[] {
    return keysOf(group).filter((k) => k.pricing !== "none");
}

export const PRICING_BADGE: Record<Pricing, string | undefined> = {
    free: "Free",
    "free-tier": "Free tier",
    paid: "Paid",
    local: "Local · Free",
    "self-hosted": "Self-hosted",
    none: undefined,
};

/** Keys whose plan (tier and tokens per minute) the provider can tell. */
export const PLAN_KEYS: Record<string, { provider: string; name: string }> = {
    GROQ_API_KEY: { provider: "groq", name: "Groq" },
    OPENAI_API_KEY: { provider: "openai", name: "OpenAI" },
};

/** Tokens per minute in few characters: 999, 6k, 1M, 1.5M. */
export function formatTpm(tpm: number): string {
    if (tpm >= 1_000_000) return `${(tpm / 1_000_000).toFixed(1).replace(/\.0$/, "")}M`;
    if (tpm >= 1000) return `${Math.round(tpm / 1000)}k`;
    return String(tpm);
}

export interface KeyPlan {
    tier?: string;
    tpm?: number | null;
}

/** The plan badge, or undefined while no tokens-per-minute figure is known. */
export function planBadge(name: string, plan: KeyPlan | undefined): string | undefined {
    if (!plan || typeof plan.tpm !== "number" || !Number.isFinite(plan.tpm)) return undefined;
    return `${name} · ${plan.tier === "paid" ? "Paid" : "Free"} plan · ${formatTpm(plan.tpm)} tokens/min`;
}

/** The key store's status answer ([{key, isSet}]) as a map; anything unreadable counts as not set. */
export function keyStatusMap(answer: unknown): Record<string, boolean> {
    return keyStatusOf(answer) ?? {};
}

export type KeyFilter = "all" | "set" | "unset";

/** The groups in display order with the rows the filter leaves; groups left empty are skipped. */
export function filteredGroups(
    status: Record<string, boolean>,
    filter: KeyFilter,
): { group: KeyGroup; rows: KeySpec[]; set: number; total: number }[] {
    const out = [];
    for (const group of KEY_GROUPS) {
        const all = keysOf(group);
        const rows = all.filter((k) => filter === "all" || (filter === "set") === (status[k.key] === true));
        if (rows.length === 0) continue;
        out.push({ group, rows, set: all.filter((k) => status[k.key]).length, total: all.length });
    }
    return out;
}
