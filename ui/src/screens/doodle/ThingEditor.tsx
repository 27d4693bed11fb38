// The editor of one thing drawn on a board: what it draws and how, how long it stays, the warning of
// a note that will be left off, its picture, and taking it off the board.
import type { BoardItem } from "../../draw/board/planning/boardItems";
import { editThing, removeThing } from "../../plan/board/edits";
import { runSeconds, runText, thingWarning, typedNumber } from "../../plan/board/things";
import type { Scene, Shot } from "../../project/document";
import { appStore } from "../../store/instance";
import { Button, Warning } from "../shell/kit";
import { THING_CHOICES } from "./doodleScreens";

const FIELD = "min-w-0 rounded-lg border border-border bg-surface px-2 py-1";

function Pick({
    label,
    value,
    options,
    onChange,
    disabled,
}: {
    label: string;
    value: string;
    options: [string, string][];
    onChange: (v: string) => void;
    disabled: boolean;
}) {
    return (
        <label className="flex flex-col gap-1">
            <span className="text-xs text-muted">{label}</span>
            <select
                aria-label={label}
                className={FIELD}
                value={value}
                disabled={disabled}
                onChange={(e) => onChange(e.target.value)}
            >
                {options.map(([v, l]) => (
                    <option key={v} value={v}>
                        {l}
                    </option>
                ))}
            </select>
        </label>
    );
}

function Num(props: {
    label: string;
    value: unknown;
    lo: number;
    hi: number;
    step: number;
    onChange: (v: number | undefined) => void;
    disabled: boolean;
}) {
    return (
        <label className="flex flex-col gap-1">
            <span className="text-xs text-muted">{props.label}</span>
            <input
                type="number"
                aria-label={props.label}
                className={FIELD}
                min={props.lo}
                max={props.hi}
                step={props.step}
                value={typeof props.value === "number" ? props.value : ""}
                disabled={props.disabled}
                onChange={(e) => props.onChange(typedNumber(e.target.value, props.lo, props.hi))}
            />
        </label>
    );
}

export function ThingEditor({
    scene,
    shot,
    items,
    durMs,
    open,
    busy,
    onPicture,
}: {
    scene: Scene;
    shot: Shot;
    items: readonly BoardItem[];
    durMs: number;
    /** Whether the board may be edited now. */
    open: boolean;
    busy: boolean;
    /** How a picture thing gets its picture; without it, no picture buttons are offered. */
    onPicture?: (what: "mine" | "new") => void;
}) {
    const wb = shot.wb ?? {};
    const kind = String(wb.kind ?? "");
    const set = (fields: Record<string, unknown>) =>
        appStore.getState().updateScene(scene.id, { shots: editThing(scene, shot.id, fields).shots });
    const seconds = runSeconds(items, shot.id, durMs);
    const warning = thingWarning(shot, scene.narration);
    const str = (k: string) => (typeof wb[k] === "string" ? (wb[k] as string) : "");
    const isPicture = kind === "" || kind === "picture";
    return (
        <section
            className="flex flex-col gap-3 rounded-lg border border-border bg-surface p-3 text-sm"
            id="thing-editor"
            aria-label="Drawn thing"
        >
            <div className="flex min-w-0 flex-col gap-0.5">
                <strong className="truncate">{str("text") || str("icon") || shot.visualPrompt || "Thing"}</strong>
                {seconds !== undefined && (
                    <span className="text-xs text-muted" id="thing-runs">
                        {runText(seconds)}
                    </span>
                )}
            </div>
            {warning && (
                <div id="thing-warning">
                    <Warning>{warning}</Warning>
                </div>
            )}
            <div className="grid grid-cols-[repeat(auto-fill,minmax(8rem,1fr))] gap-2">
                <Pick
                    label="Kind"
                    value={kind}
                    options={THING_CHOICES.kind}
                    disabled={!open}
                    onChange={(v) => set({ kind: v })}
                />
                {kind === "text" && (
                    <label className="col-span-2 flex flex-col gap-1">
                        <span className="text-xs text-muted">Words</span>
                        <input
                            aria-label="Words"
                            id="thing-text"
                            className={FIELD}
                            value={str("text")}
                            disabled={!open}
                            onChange={(e) => set({ text: e.target.value })}
                        />
                    </label>
                )}
                {kind === "icon" && (
                    <label className="flex flex-col gap-1">
                        <span className="text-xs text-muted">Icon</span>
                        <input
                            aria-label="Icon"
                            className={FIELD}
                            value={str("icon")}
                            disabled={!open}
                            onChange={(e) => set({ icon: e.target.value })}
                        />
                    </label>
                )}
                {kind === "shape" && (
                    <Pick
                        label="Shape"
                        value={str("shape") || "arrow"}
                        options={THING_CHOICES.shape}
                        disabled={!open}
                        onChange={(v) => set({ shape: v })}
                    />
                )}
                <Pick
                    label="Arrives"
                    value={str("enter")}
                    options={THING_CHOICES.enter}
                    disabled={!open}
                    onChange={(v) => set({ enter: v })}
                />
                {isPicture && (
                    <Pick
                        label="Drawn as"
                        value={str("recipe")}
                        options={THING_CHOICES.recipe}
                        disabled={!open}
                        onChange={(v) => set({ recipe: v })}
                    />
                )}
                <Pick
                    label="Place"
                    value={str("slot")}
                    options={THING_CHOICES.slot}
                    disabled={!open}
                    onChange={(v) => set({ slot: v })}
                />
                <Num
                    label="Page"
                    value={wb.page}
                    lo={1}
                    hi={20}
                    step={1}
                    disabled={!open}
                    onChange={(v) => set({ page: v })}
                />
                <Num
                    label="Drawing time (s)"
                    value={wb.drawTime}
                    lo={0.4}
                    hi={12}
                    step={0.1}
                    disabled={!open}
                    onChange={(v) => set({ drawTime: v })}
                />
                <Num
                    label="Later by (s)"
                    value={wb.shift}
                    lo={-5}
                    hi={10}
                    step={0.1}
                    disabled={!open}
                    onChange={(v) => set({ shift: v })}
                />
                <Num
                    label="Hold after (s)"
                    value={wb.wait}
                    lo={0}
                    hi={10}
                    step={0.1}
                    disabled={!open}
                    onChange={(v) => set({ wait: v })}
                />
                <label className="flex items-center gap-2 self-end pb-1">
                    <input
                        type="checkbox"
                        checked={wb.share === true}
                        disabled={!open}
                        onChange={(e) => set({ share: e.target.checked || undefined })}
                    />
                    Stays with the thing before
                </label>
            </div>
            <div className="flex flex-wrap gap-2">
                {isPicture && onPicture && (
                    <>
                        <Button id="thing-my-picture" disabled={busy} onClick={() => onPicture("mine")}>
                            Use my picture
                        </Button>
                        <Button disabled={busy || !shot.visualPrompt.trim()} onClick={() => onPicture("new")}>
                            {shot.visual?.path ? "New picture" : "Get picture"}
                        </Button>
                    </>
                )}
                {open && (
                    <Button
                        id="thing-remove"
                        onClick={() =>
                            appStore.getState().updateScene(scene.id, { shots: removeThing(scene, shot.id).shots })
                        }
                    >
                        Take this off the board
                    </Button>
                )}
            </div>
        </section>
    );
}
