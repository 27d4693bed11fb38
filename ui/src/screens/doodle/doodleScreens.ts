// What the Doodle screens show: the home list and its filters, the wizard's steps and sample board,
// and the stages of a doodle video.
import type { BoardInputs, BoardLook } from "../../draw/board/boardTypes";
import type { Project } from "../../project/document";
import type { ProjectSummary } from "../../project/summary";
import type { AppStore } from "../../store/appStore";

export const HOME_TITLE = "Doodle Maker";
export const HOME_LINE = "Give it your words. A hand draws the whole video on a board as it is spoken.";
export const HOME_STEPS = ["Your words", "Voice, plan and boards", "Auto fill and export"];
export const FILTERS = ["All", "Voice", "Plan", "Making", "Ready", "Exported"] as const;
export type Filter = (typeof FILTERS)[number];

/** A doodle video's state on the home screen. */
export function doodleState(s: ProjectSummary): Exclude<Filter, "All"> {
    if (s.renderedAt) return "Exported";
    const stage = s.whiteboardStage ?? "ready";
    return stage === "voice" ? "Voice" : stage === "plan" ? "Plan" : stage === "making" ? "Making" : "Ready";
}

export const doodleVideos = (all: readonly ProjectSummary[]) => all.filter((s) => s.origin === "whiteboard");

export function filterCount(list: readonly ProjectSummary[], f: Filter): number {
    return f === "All" ? list.length : list.filter((s) => doodleState(s) === f).length;
}

export const WIZARD_STEPS = [
    { title: "Your words", question: "What should the video say?" },
    { title: "Board & hand", question: "What is it drawn on, and by what?" },
    { title: "Video", question: "What shape is it, and who speaks?" },
    { title: "Captions", question: "How should the captions look?" },
    { title: "Pictures", question: "How should the pictures look?" },
];

/** The board settings of the wizard and the Board tab: key, label and values with their labels. */
export interface BoardSettingRow {
    key: keyof BoardLook | "sounds";
    label: string;
    /** Value, label and what the value does; the first is the value when none is stored (the drawing sound: the second). */
    values: [string, string, string][];
    /** Stored as true ("on") or false ("off"). */
    flag?: true;
}

export const BOARD_SETTINGS: BoardSettingRow[] = [
    {
        key: "board",
        label: "Board",
        values: [
            ["whiteboard", "Whiteboard", "Black marker on a whiteboard"],
            ["paper", "Paper", "Pencil on warm drawing paper"],
            ["notebook", "Notebook", "Pencil on a ruled notebook page"],
            ["kraft", "Kraft", "Black marker on brown kraft paper"],
            ["chalk", "Chalkboard", "White chalk on a green chalkboard"],
            ["glass", "Glassboard", "A glowing pen on dark glass"],
            ["blueprint", "Blueprint", "A light technical pen on a blue grid"],
            ["legal", "Legal pad", "A technical pen on a yellow legal pad"],
            ["graph", "Graph paper", "Pencil on squared graph paper"],
            ["dots", "Dot grid", "Black marker on a dot grid page"],
            ["parchment", "Parchment", "Brown pencil on old, stained parchment"],
        ],
    },
    {
        key: "draws",
        label: "What draws",
        values: [
            ["hand", "Hand", "A hand holds the pen and draws everything"],
            ["tool", "Pen only", "The pen draws on its own, with no hand"],
            ["none", "Nothing", "The lines draw themselves, with no pen in sight"],
        ],
    },
    {
        key: "skin",
        label: "Hand",
        values: [
            ["light", "light", "A hand with light skin"],
            ["medium", "medium", "A hand with medium skin"],
            ["dark", "dark", "A hand with dark skin"],
        ],
    },
    {
        key: "sleeve",
        label: "Sleeve",
        values: [
            ["blue", "blue", "A blue shirt sleeve"],
            ["white", "white", "A white shirt sleeve"],
            ["grey", "grey", "A grey shirt sleeve"],
            ["none", "none", "A bare arm"],
        ],
    },
    {
        key: "colour",
        label: "Colour",
        values: [
            ["auto", "Auto", "Line drawings are coloured in by hand, other pictures washed with colour"],
            ["hand", "Brush", "A brush colours each picture in after its lines"],
            ["wash", "Wash", "Colour sweeps across each picture after its lines"],
            ["fade", "Fade", "Colour fades in over each picture after its lines"],
            ["none", "Lines only", "Only the drawn lines, never coloured"],
        ],
    },
    {
        key: "camera",
        label: "Camera",
        values: [
            ["one", "One at a time", "Each page fills the screen while it is drawn"],
            ["focus", "Close-ups", "The camera moves in close on big drawings, then back to the page"],
            ["page", "Whole page", "The camera holds the whole page, however much is on it"],
            ["follow", "Pan", "The camera pans along with the pen from page to page"],
        ],
    },
    {
        key: "pageTurn",
        label: "Next page",
        values: [
            ["move", "Move on", "The camera slides on to a fresh page"],
            ["erase", "Erase", "A felt eraser wipes the board clean, and the next page is drawn in the same place"],
        ],
    },
    {
        key: "writing",
        label: "Handwriting",
        values: [
            ["classic", "Classic", "Bold marker for titles and short notes, a flowing hand for the rest"],
            ["neat", "Neat", "Tidy, even print"],
            ["marker", "Marker", "Bold marker letters throughout"],
            ["casual", "Casual", "Quick, relaxed handwriting"],
            ["child", "Child's hand", "Round letters, as a schoolchild writes"],
        ],
    },
    {
        key: "wobble",
        label: "Letters",
        values: [
            ["off", "Even", "Every letter sits straight and even"],
            ["on", "Natural", "Letters written one by one, each a little uneven"],
        ],
        flag: true,
    },
    {
        key: "notes",
        label: "Notes",
        values: [
            ["auto", "Written", "Short notes in the narration's own words are written beside the drawings"],
            ["off", "Off", "Only the planned things are drawn, with no extra notes"],
        ],
    },
    {
        key: "pullBack",
        label: "At the end",
        values: [
            ["on", "Pull back", "The camera pulls back to show the whole board at the end"],
            ["off", "Stay", "The camera stays on the last drawing"],
        ],
        flag: true,
    },
    {
        key: "sounds",
        label: "Drawing sound",
        values: [
            ["off", "Off", "Drawn in silence"],
            ["subtle", "Subtle", "A quiet pen sound under the narration"],
            ["normal", "Normal", "A clear pen sound, as if in the room"],
        ],
    },
];

/**
 * The board settings shown beside a board: all but the drawing sound (in the wizard, not the notes either);
 * the hand's skin and sleeve only with a hand.
 */
export const boardSettingsShown = (look: { draws?: unknown }, wizard = false) =>
    BOARD_SETTINGS.filter(
        (s) =>
            s.key !== "sounds" &&
            !(wizard && s.key === "notes") &&
            ((s.key !== "skin" && s.key !== "sleeve") || (look.draws ?? "hand") === "hand"),
    );

/** The value a board setting shows for the stored settings. */
export function boardSettingValue(look: Record<string, unknown>, row: BoardSettingRow): string {
    const stored = look[row.key];
    if (stored === undefined) return row.values[row.key === "sounds" ? 1 : 0]![0];
    return row.flag ? (stored ? "on" : "off") : String(stored);
}

/** The stored form of a chosen value: true or false for an on/off setting. */
export const boardSettingStored = (row: BoardSettingRow, value: string): string | boolean =>
    row.flag ? value === "on" : value;

/** The wizard's fixed sample board: lettering, an icon, a shape and a small chart, over 7 seconds. */
export function sampleBoard(look: BoardLook, tall: boolean): BoardInputs {
    const [w, h] = tall ? [540, 960] : [960, 540];
    return {
        wb: 3,
        w,
        h,
        durMs: 7000,
        look: { ...look, pullBack: false },
        elements: [
            {
                kind: "text",
                page: 1,
                slot: "title",
                at: 0.2,
                draw: 1.4,
                colourDur: 0,
                text: "Ideas grow",
                emphasis: "grow",
            },
            { kind: "icon", page: 1, slot: "left", at: 1.8, draw: 1.2, colourDur: 0, icon: "lightbulb" },
            {
                kind: "chart",
                page: 1,
                slot: "right",
                at: 3.2,
                draw: 2,
                colourDur: 0,
                chart: {
                    points: [
                        { label: "1", value: 2 },
                        { label: "2", value: 4 },
                        { label: "3", value: 7 },
                    ],
                },
            },
            { kind: "shape", page: 1, slot: "caption", at: 5.4, draw: 0.8, colourDur: 0, shape: "underline" },
        ],
    };
}

/** Whether a doodle stage is done: voices, any plan, every board drawn, or the video rendered. */
export function doodleStageDone(stage: string, p: Project, allDrawn: boolean): boolean {
    if (stage === "voice") return p.scenes.length > 0 && p.scenes.every((s) => !!s.audio);
    if (stage === "plan") return p.scenes.some((s) => (s.shots?.length ?? 0) > 0);
    if (stage === "visuals") return p.scenes.length > 0 && allDrawn;
    return !!p.renderedAt;
}

export const STAGE_TITLES: Record<string, string> = {
    voice: "Voice",
    plan: "Plan",
    visuals: "Boards",
    timeline: "Timeline",
};

/** Back to the Doodle Maker after a save; a failed save keeps the user here and answers its message. */
export async function leaveDoodle(store: AppStore): Promise<string | undefined> {
    try {
        await store.getState().save();
    } catch (error) {
        return `The video could not be saved: ${error instanceof Error ? error.message : String(error)}`;
    }
    store.getState().setView("whiteboard");
    return undefined;
}

/** The choices of a drawn thing's editor: value and label (the empty value is the automatic choice). */
export const THING_CHOICES: Record<"kind" | "shape" | "enter" | "recipe" | "slot", [string, string][]> = {
    kind: [
        ["", "Auto"],
        ["picture", "Picture"],
        ["text", "Words"],
        ["icon", "Icon"],
        ["shape", "Shape"],
        ["chart", "Chart"],
    ],
    shape: [
        ["arrow", "Arrow"],
        ["circle", "Circle"],
        ["underline", "Underline"],
        ["box", "Box"],
        ["highlight", "Highlight"],
    ],
    enter: [
        ["", "Drawn and coloured"],
        ["move", "Moved on by hand"],
        ["fade", "Fades in"],
        ["pop", "Pops in"],
    ],
    recipe: [
        ["", "Auto"],
        ["lineart", "Line art"],
        ["sketch", "Sketch"],
    ],
    slot: [
        ["", "Auto"],
        ["hero", "Big, middle"],
        ["center", "Middle"],
        ["title", "Title"],
        ["left", "Left / top"],
        ["right", "Right / bottom"],
        ["mid", "Between"],
        ["a", "First of three"],
        ["b", "Second of three"],
        ["c", "Third of three"],
        ["caption", "Caption"],
        ["over", "Picture above a note"],
        ["under", "Note under a picture"],
        ["corner", "Corner"],
        ["badge", "Badge"],
    ],
};

/** A drawn thing's kind as the editor names it ("Words" for a note), never its id. */
export function thingKindLabel(kind: string): string {
    return THING_CHOICES.kind.find(([v]) => v === kind)?.[1] ?? "Thing";
}
