// What the Dashboard and the project list show, worked out from the project summaries: greeting, counts, figures,
// the chart of projects started, the project to continue, chips, search and sorting.

import { projectProgress, videoStatus, type ProjectSummary, type Status } from "../../project/summary";

export type ToolKind = "video" | "whiteboard" | "scenesync";

export interface Tool {
    kind: ToolKind;
    label: string;
    blurb: string;
    noun: string;
    unit: string;
    home: "projects" | "whiteboard" | "scenesync";
}

export const TOOLS: Tool[] = [
    {
        kind: "video",
        label: "AI video",
        blurb: "Paste a script. Voice, visuals and edit are made for you.",
        noun: "AI video",
        unit: "scenes",
        home: "projects",
    },
    {
        kind: "whiteboard",
        label: "Doodle Maker",
        blurb: "A hand draws your whole video on a board as it is spoken.",
        noun: "doodle video",
        unit: "boards",
        home: "whiteboard",
    },
    {
        kind: "scenesync",
        label: "SceneSync",
        blurb: "Bring your own voiceover and pictures. They are lined up into a video.",
        noun: "sync",
        unit: "pictures",
        home: "scenesync",
    },
];

export function kindOf(s: Pick<ProjectSummary, "origin">): ToolKind {
    return s.origin === "whiteboard" || s.origin === "scenesync" ? s.origin : "video";
}

/** "{n} {word}" with an "s" unless n is 1. */
export function plural(n: number, word: string): string {
    return `${n} ${word}${n === 1 ? "" : "s"}`;
}

export function greeting(hour: number): string {
    if (hour < 5) return "Working late.";
    if (hour < 12) return "Good morning.";
    if (hour < 18) return "Good afternoon.";
    return "Good evening.";
}

/** A count as it is under 1000, else in thousands or millions with one decimal under 10. */
export function formatCount(n: number): string {
    const scaled = (v: number, unit: string) =>
        v < 10 ? `${(Math.floor(v * 10) / 10).toString()}${unit}` : `${Math.floor(v)}${unit}`;
    if (n < 1000) return String(n);
    if (n < 1_000_000) return scaled(n / 1000, "K");
    return scaled(n / 1_000_000, "M");
}

export const isExported = (s: Pick<ProjectSummary, "renderedAt">) => s.renderedAt !== undefined;
export const isReady = (s: ProjectSummary) => !isExported(s) && projectProgress(s).ready;

export function libraryLine(list: readonly ProjectSummary[]): string {
    if (list.length === 0) return "Your library is empty. Choose a tool below to make your first video.";
    const e = list.filter(isExported).length;
    const k = list.filter(isReady).length;
    const parts = [`${plural(list.length - e, "project")} in progress`];
    if (k > 0) parts.push(`${k} ready to export`);
    parts.push(`${e} exported`);
    return parts.join(" · ");
}

/** The project to continue and up to three others, ready ones first, then the most recently edited. */
export function continueAndUpNext(list: readonly ProjectSummary[]): {
    current?: ProjectSummary;
    next: ProjectSummary[];
} {
    const byEdit = [...list].sort((a, b) => b.updatedAt - a.updatedAt);
    const current = byEdit.find((s) => !isExported(s)) ?? byEdit[0];
    const next = byEdit
        .filter((s) => s !== current && !isExported(s))
        .sort((a, b) => Number(isReady(b)) - Number(isReady(a)) || b.updatedAt - a.updatedAt)
        .slice(0, 3);
    return { current, next };
}

/** A clock for a length: m:ss, or h:mm:ss from an hour. */
export function clock(ms: number): string {
    const total = Math.floor(Math.max(0, ms) / 1000);
    const h = Math.floor(total / 3600);
    const m = Math.floor((total % 3600) / 60);
    const s = String(total % 60).padStart(2, "0");
    return h > 0 ? `${h}:${String(m).padStart(2, "0")}:${s}` : `${m}:${s}`;
}

export interface Figure {
    label: string;
    value: string;
    note: string;
}

export function figures(list: readonly ProjectSummary[]): Figure[] {
    const e = list.filter(isExported).length;
    const k = list.filter(isReady).length;
    const runtime = list.reduce((sum, s) => sum + (s.narrationMs || 0), 0);
    return [
        { label: "Projects", value: formatCount(list.length), note: "across all tools" },
        {
            label: "Exported",
            value: formatCount(e),
            note: `${list.length ? Math.round((e / list.length) * 100) : 0}% of projects`,
        },
        { label: "Ready to export", value: formatCount(k), note: "nothing left to make" },
        { label: "Total runtime", value: clock(runtime), note: "narration length" },
    ];
}

/** The chart's top: 4 up to 4, the next even number up to 10, else the next multiple of 5. */
export function chartScale(largest: number): number {
    if (largest <= 4) return 4;
    if (largest <= 10) return largest % 2 === 0 ? largest : largest + 1;
    return Math.ceil(largest / 5) * 5;
}

export interface MonthBar {
    name: string;
    counts: Record<ToolKind, number>;
    total: number;
    label: string;
}

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
const LONG_MONTHS = [
    "January",
    "February",
    "March",
    "April",
    "May",
    "June",
    "July",
    "August",
    "September",
    "October",
    "November",
    "December",
];

/** One bar for each of the last six calendar months (the current one last), by kind, in local time. */
export function monthBars(list: readonly ProjectSummary[], now: Date): MonthBar[] {
    const bars: MonthBar[] = [];
    for (let back = 5; back >= 0; back--) {
        const d = new Date(now.getFullYear(), now.getMonth() - back, 1);
        const counts: Record<ToolKind, number> = { video: 0, whiteboard: 0, scenesync: 0 };
        for (const s of list) {
            const c = new Date(s.createdAt);
            if (c.getFullYear() === d.getFullYear() && c.getMonth() === d.getMonth()) counts[kindOf(s)]++;
        }
        const total = counts.video + counts.whiteboard + counts.scenesync;
        const parts = TOOLS.filter((t) => counts[t.kind] > 0).map((t) => `${counts[t.kind]} ${t.label}`);
        bars.push({
            name: MONTHS[d.getMonth()]!,
            counts,
            total,
            label: `${LONG_MONTHS[d.getMonth()]}: ${total === 0 ? "no projects" : parts.join(", ")}`,
        });
    }
    return bars;
}

export function chartSubtitle(bars: readonly MonthBar[]): string {
    const n = bars.reduce((a, b) => a + b.total, 0);
    return n === 0 ? "No projects started in this period yet." : `${n} in the last ${bars.length} months`;
}

/** A chip chosen again returns to all. */
export function toggleChip<T>(current: T | "all", chosen: T | "all"): T | "all" {
    return current === chosen ? "all" : chosen;
}

// ---- the project list ------------------------------------------------------------------------------------------

export const STATUS_ORDER: Status[] = ["draft", "scripted", "voiced", "visualized", "exported"];

export type SortKey = "edited" | "created" | "title";
export const SORTS: { key: SortKey; label: string }[] = [
    { key: "edited", label: "Last edited" },
    { key: "created", label: "Newest first" },
    { key: "title", label: "Title A–Z" },
];

export const shownTitle = (s: Pick<ProjectSummary, "title">) => (s.title.trim() ? s.title : "Untitled video");

const collator = new Intl.Collator(undefined, { sensitivity: "base", numeric: true });

export interface ListQuery {
    status: Status | "all";
    search: string;
    sort: SortKey;
}

/** Narrated-video projects matching the status and search, sorted. */
export function listProjects(all: readonly ProjectSummary[], q: ListQuery): ProjectSummary[] {
    const needle = q.search.trim().toLowerCase();
    const out = all.filter(
        (s) =>
            !s.origin &&
            (q.status === "all" || videoStatus(s) === q.status) &&
            (!needle || s.title.toLowerCase().includes(needle)),
    );
    if (q.sort === "edited") out.sort((a, b) => b.updatedAt - a.updatedAt);
    else if (q.sort === "created") out.sort((a, b) => b.createdAt - a.createdAt);
    else out.sort((a, b) => collator.compare(shownTitle(a), shownTitle(b)));
    return out;
}

export function statusCounts(all: readonly ProjectSummary[]): Record<Status, number> {
    const out: Record<Status, number> = { draft: 0, scripted: 0, voiced: 0, visualized: 0, exported: 0 };
    for (const s of all) if (!s.origin) out[videoStatus(s)]++;
    return out;
}

export function listHeader(all: readonly ProjectSummary[]): string {
    const videos = all.filter((s) => !s.origin);
    if (videos.length === 0) return "Nothing saved yet.";
    return `${plural(videos.length, "project")} · ${clock(videos.reduce((a, s) => a + (s.narrationMs || 0), 0))} of narration`;
}
