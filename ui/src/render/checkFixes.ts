// The one-click fixes of the YouTube check: each runs an automatic tool on the open project and answers the note the
// dialog shows under its items. Copying the credits and taking the host off are done here; the tools that look at
// pictures, place marks and atmospheres, cut and draw are given by the caller.

import type { CheckItem, CheckResult, Project, Scene } from "../project/document";
import { planEditorCuts } from "../plan/editorCuts";
import type { EditMemoryEntry } from "./editMemory";
import type { FixId } from "./youtubeCheck";

const plural = (n: number, one: string) => `${n} ${one}${n === 1 ? "" : "s"}`;

export const DESKTOP_ONLY = "This fix runs only in the desktop application.";
export const CLIPBOARD_REFUSED = "The clipboard was refused. Select the text on screen instead.";

export interface FixDeps {
    inWindow(): boolean;
    project(): Project | undefined;
    /** Puts the changed document in place of the open one. */
    setProject(project: Project): void;
    copy(text: string): Promise<void>;
    /** The edit memory of the user's other videos, newest first. */
    memory(): readonly EditMemoryEntry[];
    /** Aims the camera on the shots the user did not set: how many were aimed, and why some pictures were not looked at. */
    aimCameras(): Promise<{ aimed: number; error?: string }>;
    /** Places the words and marks: how many shots were given marks. */
    placeMarks(): Promise<number>;
    /** Places the atmospheres: how many shots have one now, the user's included. */
    placeAtmospheres(): Promise<number>;
    /** Draws the drawn clips that are missing or out of date. */
    draw(): Promise<unknown>;
}

/** The project with the host off, as the user's choice, on the given scene numbers that show one. */
export function takeHostOff(project: Project, sceneNumbers: readonly number[]): { project: Project; scenes: number } {
    let n = 0;
    const scenes = project.scenes.map((scene, i): Scene => {
        if (!sceneNumbers.includes(i + 1) || scene.host?.on !== true) return scene;
        n++;
        return { ...scene, host: { ...scene.host, on: false, by: "user" } };
    });
    return { project: n > 0 ? { ...project, scenes } : project, scenes: n };
}

/** Sets a setting that is "off" to "normal", so that its tool has something to do. */
function switchOn(deps: FixDeps, key: "marks" | "atmosphere" | "editing"): void {
    const p = deps.project();
    if (p && p[key] === "off") deps.setProject({ ...p, [key]: "normal" });
}

/**
 * Runs one fix of an item and answers the note to show, or undefined to keep the last one. `credits` is the credits
 * text. A failure throws its error, whose text the dialog shows as the note.
 */
export async function runFix(id: FixId, item: CheckItem, credits: string, deps: FixDeps): Promise<string | undefined> {
    if (id === "credits") {
        try {
            await deps.copy(credits);
        } catch {
            return CLIPBOARD_REFUSED;
        }
        return undefined;
    }
    if (id === "host-off") {
        const p = deps.project();
        if (!p) return undefined;
        const out = takeHostOff(p, item.scenes ?? []);
        if (out.scenes > 0) deps.setProject(out.project);
        return `Host taken off ${plural(out.scenes, "scene")}.`;
    }
    if (!deps.inWindow()) return DESKTOP_ONLY;
    if (id === "camera") {
        const { aimed, error } = await deps.aimCameras();
        return (
            `Camera aimed on ${plural(aimed, "shot")}.` +
            (error ? ` Some pictures could not be looked at: ${error}` : "")
        );
    }
    if (id === "marks") {
        switchOn(deps, "marks");
        await deps.aimCameras();
        const n = await deps.placeMarks();
        await deps.draw();
        return `Words & marks on ${plural(n, "shot")}.`;
    }
    if (id === "atmosphere") {
        switchOn(deps, "atmosphere");
        const n = await deps.placeAtmospheres();
        await deps.draw();
        return `Atmosphere on ${plural(n, "shot")}.`;
    }
    switchOn(deps, "editing");
    const cut = planEditorCuts(deps.project(), deps.memory());
    if (cut.project) deps.setProject(cut.project);
    await deps.draw();
    return "Cut again like an editor.";
}

/** What the YouTube check dialog needs besides the project. */
export interface CheckDialogDeps {
    /** The choices repeated from the last export of another project; undefined when there is none. */
    repeats(project: Project): string[] | undefined;
    now(): number;
    /** Keeps a new check in the open project. */
    store(result: CheckResult): void;
    /** The check's time as a local date and time. */
    when(at: number): string;
    fix: FixDeps;
}
