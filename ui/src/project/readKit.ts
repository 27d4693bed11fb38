// The kit the document's readers are written with. Each reader takes one stored record and makes it whole in place:
// a field of the wrong type becomes its default (or is removed when it has none), a list keeps the items that can
// be read, and unknown fields stay. What was reset or cut is noted where it happened ("Scene 3, shot 2"), so that
// the user is told once, when the project opens; a field that is merely missing takes its default silently.

import { cutListSentence, cutText, cutTextSentence } from "./limits";

export type Rec = Record<string, unknown>;

export function isRecord(v: unknown): v is Rec {
    return typeof v === "object" && v !== null && !Array.isArray(v);
}

const isText = (v: unknown): v is string => typeof v === "string";
const isFiniteNumber = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

/** "graphicText" as "graphic text", "storyBible.chapters" as "story bible chapters". */
function spoken(path: string): string {
    return path
        .replace(/\./g, " ")
        .replace(/([a-z0-9])([A-Z])/g, "$1 $2")
        .toLowerCase();
}

/** Every note of one opening, in the order found: what was reset per place, then what was cut. */
export class Reading {
    private readonly reset = new Map<string, string[]>();
    private readonly cuts: string[] = [];

    at(where: string): Place {
        return new Place(this, where, "");
    }

    /** Notes that a field at a place was unreadable and took its default. */
    noteReset(where: string, field: string): void {
        const list = this.reset.get(where);
        const what = spoken(field);
        if (!list) this.reset.set(where, [what]);
        else if (!list.includes(what)) list.push(what);
    }

    /** Notes that something was cut to a limit, in a whole sentence. */
    noteCut(sentence: string): void {
        this.cuts.push(sentence);
    }

    /** The notes as sentences the user reads: "Scene 3, shot 2: chart points, hook." then the cuts. */
    notes(): string[] {
        return [...[...this.reset].map(([where, what]) => `${where}: ${what.join(", ")}.`), ...this.cuts];
    }
}

export interface NumberRange {
    min?: number;
    max?: number;
    whole?: boolean;
}

/** Where a record is being read, with the checks of its fields. */
export class Place {
    constructor(
        readonly reading: Reading,
        readonly where: string,
        private readonly prefix: string,
    ) {}

    /** The same place, its fields named below `field` ("chart" → "chart points"). */
    in(field: string): Place {
        return new Place(this.reading, this.where, this.prefix + field + ".");
    }

    /** Notes a field of this place as reset. */
    bad(field: string): void {
        this.reading.noteReset(this.where, this.prefix + field);
    }

    /** Sets the default (or removes the field) when the value fails the test; notes it when it was there. */
    private keep(r: Rec, key: string, ok: (v: unknown) => boolean, def: unknown): void {
        const v = r[key];
        if (v !== undefined && ok(v)) return;
        if (v !== undefined) this.bad(key);
        if (def === undefined) delete r[key];
        else r[key] = def;
    }

    str(r: Rec, key: string, def?: string, maxChars?: number): void {
        this.keep(r, key, isText, def);
        const v = r[key];
        if (maxChars !== undefined && isText(v) && v.length > maxChars) {
            r[key] = cutText(v, maxChars);
            this.reading.noteCut(cutTextSentence(this.where, spoken(this.prefix + key), v.length, maxChars));
        }
    }

    num(r: Rec, key: string, def?: number, range: NumberRange = {}): void {
        this.keep(r, key, (v) => isFiniteNumber(v) && inRange(v, range), def);
    }

    bool(r: Rec, key: string, def?: boolean): void {
        this.keep(r, key, (v) => typeof v === "boolean", def);
    }

    oneOf(r: Rec, key: string, values: readonly string[], def?: string): void {
        this.keep(r, key, (v) => isText(v) && values.includes(v), def);
    }

    /** A nested record read by `read`; one of another type becomes `def()` or is removed. */
    rec(r: Rec, key: string, read?: (v: Rec, at: Place) => void, def?: () => Rec): void {
        this.keep(r, key, isRecord, def?.());
        const v = r[key];
        if (read && isRecord(v)) read(v, this.in(key));
    }

    /**
     * A list whose items are read by `item` (an item answered as undefined is dropped and noted); a value that is
     * not a list becomes `def` or is removed. With `max`, the items past it are cut and `cut` says so.
     */
    list<T>(
        r: Rec,
        key: string,
        item: (v: unknown, i: number) => T | undefined,
        options: { def?: T[]; max?: number; cut?: (had: number, max: number) => string } = {},
    ): void {
        this.keep(r, key, Array.isArray, options.def === undefined ? undefined : [...options.def]);
        const v = r[key];
        if (!Array.isArray(v)) return;
        const max = options.max ?? Infinity;
        if (v.length > max) {
            this.reading.noteCut(
                options.cut
                    ? options.cut(v.length, max)
                    : cutListSentence(this.where, spoken(this.prefix + key), "items", v.length, max, "holds"),
            );
        }
        const out: T[] = [];
        let dropped = false;
        for (let i = 0; i < v.length && out.length < max; i++) {
            const read = item(v[i], i);
            if (read === undefined) dropped = true;
            else out.push(read);
        }
        if (dropped) this.bad(key);
        r[key] = out;
    }

    /** A list of texts; other items are dropped. */
    strList(r: Rec, key: string, def?: string[], max?: number): void {
        this.list(r, key, (v) => (isText(v) ? v : undefined), { def, max });
    }

    /** A list of finite numbers; other items are dropped. */
    numList(r: Rec, key: string, def?: number[], max?: number): void {
        this.list(r, key, (v) => (isFiniteNumber(v) ? v : undefined), { def, max });
    }

    /** A map of records by key, each read by `item`; entries it answers as false are dropped. */
    recMap(r: Rec, key: string, item: (v: Rec) => boolean): void {
        this.keep(r, key, isRecord, undefined);
        const v = r[key];
        if (!isRecord(v)) return;
        for (const [k, entry] of Object.entries(v)) {
            if (isRecord(entry) && item(entry)) continue;
            delete v[k];
            this.bad(key);
        }
    }
}

function inRange(v: number, { min = -Infinity, max = Infinity, whole = false }: NumberRange): boolean {
    return v >= min && v <= max && (!whole || Number.isInteger(v));
}
