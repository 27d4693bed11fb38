// The left rail: its items, which one is highlighted, when they are disabled and why, and the theme switch.

import type { View } from "./slices/navigation";
import type { Theme } from "./storage";

export const RAIL_WIDTH = 76;

export interface RailItem {
    label: string;
    /** The view the item opens; "editing" goes back to the open project's own view. */
    view: View;
    active: boolean;
    disabled: boolean;
    tooltip: string;
}

const WIZARD_TOOLTIP: Partial<Record<View, string>> = {
    wizard: "Finish or cancel the new project first",
    "whiteboard-wizard": "Finish or cancel the new doodle video first",
    "scenesync-wizard": "Finish or cancel the new sync first",
};

export interface RailInput {
    view: View;
    projectOpen: boolean;
    /** The view of the open project ("project" or "whiteboard-project"). */
    projectView?: View;
}

/** The rail's items in order, after the logo button (which goes to the dashboard). */
export function railItems({ view, projectOpen, projectView = "project" }: RailInput): RailItem[] {
    const wizardTip = WIZARD_TOOLTIP[view];
    const inWizard = wizardTip !== undefined;
    const item = (label: string, target: View, active: boolean): RailItem => ({
        label,
        view: target,
        active,
        disabled: inWizard,
        tooltip: inWizard ? wizardTip : label,
    });
    const items = [
        item("Dashboard", "dashboard", view === "dashboard"),
        item("Projects", "projects", view === "projects"),
        item("SceneSync", "scenesync", view === "scenesync" || view === "scenesync-wizard"),
        item("Doodle", "whiteboard", view === "whiteboard" || view === "whiteboard-wizard"),
        item("Hosts", "characters", view === "characters"),
    ];
    if (projectOpen && !inWizard)
        items.push(item("Editing", projectView, view === "project" || view === "whiteboard-project"));
    return items;
}

/** The theme switch: a switch role whose label says what pressing it does and whose text names the current theme. */
export function themeSwitch(theme: Theme): { label: string; text: string; checked: boolean } {
    return theme === "dark"
        ? { label: "Switch to light theme", text: "Dark", checked: true }
        : { label: "Switch to dark theme", text: "Light", checked: false };
}
