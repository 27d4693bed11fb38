// The editor of one thing drawn on a board: what it draws and how, how long it stays, the warning of
// a note that will be left off, its picture and the order its parts are drawn in, and taking it off the board.
import { useState } from "react";
import { assetUrl } from "../../bridge/api";
import { searchIcons } from "../../draw/icons/iconLookup";
import type { BoardItem } from "../../draw/board/planning/boardItems";
import { drawingOrder, editThing, orderWithPoint, removeThing, type OrderList } from "../../plan/board/edits";
import { runSeconds, runText, thingWarning, typedNumber } from "../../plan/board/things";
import type { Scene, Shot } from "../../project/document";
import { appStore } from "../../store/instance";
import { Button, cx, Warning } from "../shell/kit";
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

const ORDER_LISTS: { list: OrderList; label: string; hint: string; colour: string }[] = [
    {
        list: "first",
        label: "Draw first",
        hint: "Click the parts of the picture the hand draws first.",
        colour: "#16a34a",
    },
    {
        list: "last",
        label: "Draw last",
        hint: "Click the parts of the picture the hand draws last.",
        colour: "#dc2626",
    },
    {
        list: "reverse",
        label: "Backwards",
        hint: "Click the parts of the picture drawn the other way round.",
        colour: "#2563eb",
    },
];

/** The picture's drawing order: points clicked on the picture name the parts drawn first, last or backwards. */
function OrderField({
    shot,
    disabled,
    onChange,
}: {
    shot: Shot;
    disabled: boolean;
    onChange: (order: ReturnType<typeof drawingOrder> | undefined) => void;
}) {
    const [list, setList] = useState<OrderList>("first");
    const order = drawingOrder(shot.wb);
    const points = ORDER_LISTS.flatMap((row) => (order[row.list] ?? []).map((p) => ({ ...row, p })));
    const path = shot.visual?.kind === "image" ? shot.visual.path : undefined;
    const chosen = ORDER_LISTS.find((row) => row.list === list)!;
    return (
        <div className="flex flex-col gap-2" id="thing-order">
            <span className="text-xs text-muted">Drawing order</span>
            {!path ? (
                <p className="text-xs text-muted">The order is set on the picture once it is made.</p>
            ) : (
                <>
                    <div className="flex flex-wrap items-center gap-2">
                        {ORDER_LISTS.map((row) => (
                            <Button
                                key={row.list}
                                data-order-list={row.list}
                                tone={row.list === list ? "primary" : "plain"}
                                disabled={disabled}
                                onClick={() => setList(row.list)}
                            >
                                {row.label}
                            </Button>
                        ))}
                        {points.length > 0 && (
                            <Button id="thing-order-clear" disabled={disabled} onClick={() => onChange(undefined)}>
                                Clear order
                            </Button>
                        )}
                    </div>
                    <span className="text-xs text-muted">{chosen.hint}</span>
                    <div className="relative w-48 self-start">
                        <img
                            src={assetUrl(path)}
                            alt="Click where the hand draws"
                            id="thing-order-picture"
                            className={cx(
                                "block w-full rounded border border-border bg-white",
                                disabled ? "cursor-not-allowed" : "cursor-crosshair",
                            )}
                            onClick={(e) => {
                                if (disabled) return;
                                const r = e.currentTarget.getBoundingClientRect();
                                onChange(
                                    orderWithPoint(
                                        shot.wb,
                                        list,
                                        (e.clientX - r.left) / r.width,
                                        (e.clientY - r.top) / r.height,
                                    ),
                                );
                            }}
                        />
                        {points.map(({ list: l, colour, p: [x, y] }, k) => (
                            <span
                                key={`${l}${k}`}
                                data-order-point={l}
                                className="pointer-events-none absolute size-3 -translate-x-1/2 -translate-y-1/2 rounded-full border-2 border-white"
                                style={{ left: `${x * 100}%`, top: `${y * 100}%`, background: colour }}
                            />
                        ))}
                    </div>
                </>
            )}
        </div>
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
            <div className="grid grid-cols-[repeat(auto-fill,minmax(11rem,1fr))] gap-2">
                <Pick
                    label="Kind"
                    value={kind}
                    options={THING_CHOICES.kind}
                    disabled={!open}
                    onChange={(v) => set({ kind: v })}
                />
                {kind === "text" && (
                    <label className="col-span-full flex flex-col gap-1">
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
                            list="thing-icons"
                            value={str("icon")}
                            disabled={!open}
                            onChange={(e) => set({ icon: e.target.value })}
                        />
                        {/* The icon picker: the names that hold what is typed, those starting with it first. */}
                        <datalist id="thing-icons">
                            {searchIcons(str("icon")).map((name) => (
                                <option key={name} value={name} />
                            ))}
                        </datalist>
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
            {isPicture && <OrderField shot={shot} disabled={!open} onChange={(order) => set({ order })} />}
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
