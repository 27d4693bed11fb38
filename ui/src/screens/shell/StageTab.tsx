// One tab of a project's stage bar: its number or state mark, its title, and why it is closed.
import type { Stage } from "../../store/appStore";
import { appStore } from "../../store/instance";
import { cx } from "./kit";

export function StageTab(props: {
    stage: Stage;
    number: number;
    title: string;
    shown: boolean;
    state: "todo" | "partial" | "done";
    /** Why the stage cannot be opened yet; absent when it can. */
    closedWhy?: string;
}) {
    const { stage, shown, state } = props;
    return (
        <button
            type="button"
            data-stage-tab={stage}
            disabled={!!props.closedWhy}
            title={props.closedWhy}
            aria-current={shown ? "step" : undefined}
            onClick={() => appStore.getState().setStage(stage)}
            className={cx(
                "flex items-center gap-2 rounded-lg px-3 py-1.5 text-sm disabled:opacity-50",
                shown ? "bg-surface-2 font-medium" : "text-muted hover:text-fg",
            )}
        >
            <span
                className={cx(
                    "flex h-5 w-5 items-center justify-center rounded-full text-[11px]",
                    state === "done" ? "bg-success text-white" : "border border-border",
                )}
            >
                {state === "done" ? "✓" : state === "partial" ? "•" : props.number}
            </span>
            {props.title}
        </button>
    );
}
