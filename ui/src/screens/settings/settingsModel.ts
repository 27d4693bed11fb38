// What the Settings view shows and decides, apart from React: the support text, the library move, the encoder
// panel's lines and the section marked in the side list.

import { SCHEMA_VERSION } from "../../project/document";

export const SAVED_MS = 1600;
export const COPIED_MS = 2500;

/** The support report with the project format line inserted after its first line that begins with "Arch". */
export function supportText(report: string, formatVersion: number = SCHEMA_VERSION): string {
    const lines = report.split("\n");
    const at = lines.findIndex((l) => l.startsWith("Arch"));
    // The label is as long as the report's label column: a space keeps it apart from the number.
    const label = "Project format";
    const line = `${label.padEnd(Math.max(14, label.length + 1), " ")}${formatVersion}`;
    if (at < 0) return report;
    lines.splice(at + 1, 0, line);
    return lines.join("\n");
}

export const MOVE_TITLE = "Move project library";

export function moveQuestion(n: number): string {
    return (
        `Move your ${n} existing project${n === 1 ? "" : "s"} to the new location?\n\n` +
        "Ok moves them. Cancel leaves them where they are — they will disappear from your library until you point it back."
    );
}

/** Whether the projects go along to a new library place: asked only when the library holds any. */
export async function chooseMove(projects: number, ask: (text: string) => Promise<boolean>): Promise<boolean> {
    if (projects <= 0) return false;
    return ask(moveQuestion(projects));
}

export function projectCount(n: number): string {
    return `${n} project${n === 1 ? "" : "s"}`;
}

// ---- Video encoding ----

export interface GpuStatus {
    gpus: { vendor: string; name: string }[];
    preference: string;
    encoder: string;
    codec: string;
    label: string;
    hardware: boolean;
    tested: { id: string; label: string; ok: boolean }[];
    note: string | null;
    options: { id: string; label: string }[];
    benchmark: { hardwareLabel: string; hardwareMs: number; cpuMs: number | null } | null;
}

function seconds(ms: number): string {
    return `${(ms / 1000).toFixed(1)}s`;
}

export interface EncoderLines {
    badge: "GPU" | "CPU";
    encoder: string;
    codec: string;
    detected: string;
    measured: { hardware: string; cpu: string } | undefined;
    options: { id: string; label: string }[];
}

/** The encoder panel's lines; reads well on a machine without any hardware encoder or GPU. */
export function encoderLines(s: GpuStatus | undefined): EncoderLines {
    const options = (s?.options.length ? s.options : [{ id: "auto", label: "Automatic" }]).map((o) =>
        o.id === "auto" ? { id: o.id, label: "Automatic (fastest measured)" } : o,
    );
    if (!s) return { badge: "CPU", encoder: "Unknown", codec: "", detected: "—", measured: undefined, options };
    const names = s.gpus.map((g) => g.name).filter((n) => n.trim() !== "");
    return {
        badge: s.hardware ? "GPU" : "CPU",
        encoder: s.label || "Unknown",
        codec: s.codec,
        detected: names.length ? names.join(", ") : "No graphics processor found",
        measured: s.benchmark
            ? {
                  hardware: `${s.benchmark.hardwareLabel}: ${seconds(s.benchmark.hardwareMs)}`,
                  cpu: `CPU (x264): ${s.benchmark.cpuMs === null ? "gave up" : seconds(s.benchmark.cpuMs)}`,
              }
            : undefined,
        options,
    };
}

// ---- The side list ----

/** The section to mark: the one whose top is highest among those whose top lies in the upper 35 % of the view. */
export function markedSection(
    tops: { id: string; top: number }[],
    viewHeight: number,
    atEnd = false,
): string | undefined {
    // Scrolled to the end, the last sections can never reach the top: the last one in view is marked.
    if (atEnd) {
        const inView = tops.filter((t) => t.top < viewHeight);
        if (inView.length > 0) return inView[inView.length - 1]!.id;
    }
    const visible = tops.filter((t) => t.top >= 0 && t.top <= viewHeight * 0.35);
    if (visible.length === 0) {
        // Between two tops: the last section that began above the view.
        const above = tops.filter((t) => t.top < 0);
        return above.length ? above[above.length - 1]!.id : tops[0]?.id;
    }
    return visible.reduce((a, b) => (b.top < a.top ? b : a)).id;
}
