// Times as SceneSync reads and writes them: typed times ("1:02:03", "75", "0:07,5"), times held in file names
// ("02_00-07.5.jpg"), and the m:ss text shown for them.

/** A typed time in whole milliseconds: [h:][m:]s with fractional seconds; undefined when it can't be read. */
export function parseTime(text: string): number | undefined {
    const parts = text.trim().replace(/,/g, ".").split(":");
    if (parts.length > 3) return undefined;
    const last = parts[parts.length - 1]!;
    if (!/^(\d+(\.\d*)?|\.\d+)$/.test(last)) return undefined;
    if (!parts.slice(0, -1).every((p) => /^\d+$/.test(p))) return undefined;
    const seconds = Number(last);
    const minutes = parts.length >= 2 ? Number(parts[parts.length - 2]) : 0;
    const hours = parts.length === 3 ? Number(parts[0]) : 0;
    if (parts.length >= 2 && seconds >= 60) return undefined;
    if (parts.length === 3 && minutes >= 60) return undefined;
    return Math.round((hours * 3600 + minutes * 60 + seconds) * 1000);
}

const NAMED_TIME = /^\s*\d+[_ ]+(\d{1,3})-(\d{1,2})(?:-(\d{1,2}))?(\.\d+)?(?:$|[_ ])/;

/** The start time a file name holds ("03_01-12_castle.png" is 1:12), undefined when it holds none. */
export function timeFromName(name: string): number | undefined {
    const bare = name.replace(/\.[A-Za-z][A-Za-z0-9]*$/, "");
    const m = NAMED_TIME.exec(bare);
    if (!m) return undefined;
    const groups = [m[1], m[2], m[3]].filter((g): g is string => g !== undefined);
    return parseTime(groups.join(":") + (m[4] ?? ""));
}

/** A time as m:ss (h:mm:ss from an hour), with tenths only when they are not zero: "0:07.5", "1:02:03". */
export function syncTime(ms: number): string {
    const tenths = Math.round(Math.max(0, ms) / 100);
    const total = Math.floor(tenths / 10);
    const h = Math.floor(total / 3600);
    const m = Math.floor((total % 3600) / 60);
    const s = String(total % 60).padStart(2, "0");
    const frac = tenths % 10 ? `.${tenths % 10}` : "";
    return h > 0 ? `${h}:${String(m).padStart(2, "0")}:${s}${frac}` : `${m}:${s}${frac}`;
}

/** Counts with a plural "s" when the count is not 1. */
export function plural(n: number, word: string, many = word + "s"): string {
    return `${n} ${n === 1 ? word : many}`;
}
