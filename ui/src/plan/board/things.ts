// What the Boards stage shows of the things drawn on one board: the pages they are laid out on, which
// of them the user may pick (not the notes the plan writes by itself), how long each stays on the
// board, and the warning of a note or icon that will not be drawn.
import type { BoardItem } from "../../draw/board/planning/boardItems";
import { boardTextProblems } from "../../draw/board/planning/boardText";
import type { Project, Shot } from "../../project/document";

export const LEFT_OFF = "It will be left off.";

export interface PageThing {
    id: string;
    kind: string;
    slot: string;
    /** What it writes or shows: its words, icon or shape; empty for a picture. */
    label: string;
    /** False for the notes, corner icons and titles the plan adds: they follow from the words. */
    selectable: boolean;
}

/** The board's things page by page, in drawing order. */
export function boardPages(items: readonly BoardItem[]): { page: number; things: PageThing[] }[] {
    const pages = new Map<number, PageThing[]>();
    for (const it of items) {
        const list = pages.get(it.page) ?? [];
        const label = it.text ?? it.icon ?? (it.kind === "shape" ? (it.shape ?? "") : "");
        // A thing given on the board without an id (not one of the board's shots) has nothing to edit.
        const selectable = !it.note && typeof it.id === "string";
        list.push({ id: it.id, kind: it.kind, slot: it.slot, label, selectable });
        pages.set(it.page, list);
    }
    return [...pages.entries()].sort((a, b) => a[0] - b[0]).map(([page, things]) => ({ page, things }));
}

/**
 * How long a thing stays on the board, in seconds: from its start until the first thing of a later page
 * starts (the page turns), else to the end of the board. None when the plan does not draw it.
 */
export function runSeconds(items: readonly BoardItem[], id: string, durMs: number): number | undefined {
    const it = items.find((i) => i.id === id);
    if (!it) return undefined;
    const turn = items.filter((i) => i.page > it.page).reduce((t, i) => Math.min(t, i.at), durMs / 1000);
    return Math.max(0, turn - it.at);
}

/** "Runs about {length} on this board.", the length to a tenth of a second. */
export const runText = (seconds: number): string => `Runs about ${seconds.toFixed(1)} s on this board.`;

/** The warning of a note or icon the board will not draw, ending with "It will be left off."; none when it is fine. */
export function thingWarning(shot: Shot, narration: string): string | undefined {
    const kind = String(shot.wb?.kind ?? "");
    if (kind !== "text" && kind !== "icon") return undefined;
    const problems = boardTextProblems(
        { kind, text: String(shot.wb?.text ?? ""), icon: String(shot.wb?.icon ?? "") },
        narration,
    );
    return problems.length > 0 ? `${problems.join(" ")} ${LEFT_OFF}` : undefined;
}

/** Board edits are open while the video is being planned, and never on boards cut from a recording. */
export const boardEditsOpen = (p: Pick<Project, "whiteboardStage" | "scriptSource">): boolean =>
    p.whiteboardStage === "plan" && p.scriptSource !== "voiceover";

/** A number typed into a thing's editor, kept within its range; nothing for an empty or unreadable entry. */
export function typedNumber(text: string, lo: number, hi: number): number | undefined {
    if (text.trim() === "") return undefined;
    const n = Number(text);
    return Number.isFinite(n) ? Math.min(hi, Math.max(lo, n)) : undefined;
}
