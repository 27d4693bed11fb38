// The left rail: the logo, the views, "Editing" while a project is open, and the theme switch.

import { useStore } from "zustand";
import { appStore } from "../../store/instance";
import { RAIL_WIDTH, railItems, themeSwitch } from "../../store/navigation";
import { cx } from "./kit";
import logoUrl from "@generated/logo.png";

const ICONS: Record<string, string> = {
    Dashboard: "M3 13h8V3H3zm10 8h8V11h-8zM3 21h8v-6H3zm10-18v6h8V3z",
    Projects: "M3 6h18M3 12h18M3 18h18",
    SceneSync: "M4 12h4l3-8 4 16 3-8h2",
    Doodle: "M3 17c3-6 6-10 9-10s3 6 6 6 3-3 3-3M3 21h18",
    Hosts: "M12 12a4 4 0 1 0 0-8 4 4 0 0 0 0 8zm-7 9a7 7 0 0 1 14 0",
    Editing: "M4 20h4L20 8l-4-4L4 16z",
    Settings:
        "M12 15a3 3 0 1 0 0-6 3 3 0 0 0 0 6zm7.4-3a7.4 7.4 0 0 0-.1-1.2l2-1.6-2-3.4-2.4 1a7.3 7.3 0 0 0-2-1.2L14.5 3h-5l-.4 2.6a7.3 7.3 0 0 0-2 1.2l-2.4-1-2 3.4 2 1.6a7.4 7.4 0 0 0 0 2.4l-2 1.6 2 3.4 2.4-1a7.3 7.3 0 0 0 2 1.2l.4 2.6h5l.4-2.6a7.3 7.3 0 0 0 2-1.2l2.4 1 2-3.4-2-1.6c.1-.4.1-.8.1-1.2z",
};

function itemClass(active: boolean): string {
    return cx(
        "flex w-16 flex-col items-center gap-1 rounded-lg py-2 text-[11px] transition disabled:cursor-not-allowed disabled:opacity-40",
        active ? "bg-surface-2 text-fg" : "text-muted hover:bg-surface-2 hover:text-fg",
    );
}

function RailIcon({ label }: { label: string }) {
    return (
        <svg
            viewBox="0 0 24 24"
            className="h-5 w-5"
            fill="none"
            stroke="currentColor"
            strokeWidth={1.8}
            aria-hidden="true"
        >
            <path d={ICONS[label]} />
        </svg>
    );
}

export function Rail() {
    const view = useStore(appStore, (s) => s.view);
    const project = useStore(appStore, (s) => s.project);
    const theme = useStore(appStore, (s) => s.theme);
    const items = railItems({
        view,
        projectOpen: !!project,
        projectView: project?.origin === "whiteboard" ? "whiteboard-project" : "project",
    });
    const sw = themeSwitch(theme);
    const inWizard = items.some((i) => i.disabled);
    return (
        <nav
            className="flex shrink-0 flex-col items-center gap-1 border-r border-border bg-surface py-3"
            style={{ width: RAIL_WIDTH }}
            aria-label="Main"
        >
            <button
                type="button"
                title="Lumarro"
                disabled={inWizard}
                onClick={() => appStore.getState().setView("dashboard")}
                className="mb-3 flex h-10 w-10 items-center justify-center rounded-xl disabled:opacity-60"
            >
                <img id="logo" src={logoUrl} alt="Lumarro" className="h-10 w-10" draggable={false} />
            </button>
            {items.map((item) => (
                <button
                    key={item.label}
                    type="button"
                    title={item.tooltip}
                    disabled={item.disabled}
                    aria-current={item.active ? "page" : undefined}
                    data-rail={item.label}
                    onClick={() => appStore.getState().setView(item.view)}
                    className={itemClass(item.active)}
                >
                    <RailIcon label={item.label} />
                    {item.label}
                </button>
            ))}
            <div className="flex-1" />
            <button
                type="button"
                title={inWizard ? items[0]!.tooltip : "Settings"}
                disabled={inWizard}
                aria-current={view === "settings" ? "page" : undefined}
                data-rail="Settings"
                onClick={() => appStore.getState().setView("settings")}
                className={itemClass(view === "settings")}
            >
                <RailIcon label="Settings" />
                Settings
            </button>
            <button
                type="button"
                role="switch"
                aria-checked={sw.checked}
                aria-label={sw.label}
                title={sw.label}
                id="theme"
                onClick={() => appStore.getState().toggleTheme()}
                className="flex w-16 flex-col items-center gap-1 rounded-lg py-2 text-[11px] text-muted hover:bg-surface-2 hover:text-fg"
            >
                <span
                    className={cx("relative h-4 w-8 rounded-full transition", sw.checked ? "bg-accent" : "bg-border")}
                >
                    <span
                        className={cx(
                            "absolute top-0.5 h-3 w-3 rounded-full bg-white transition-all",
                            sw.checked ? "left-4.5" : "left-0.5",
                        )}
                    />
                </span>
                {sw.text}
            </button>
        </nav>
    );
}
