// A scene's shot tiles: one numbered tab per shot, the chosen one outlined and a dot on each shot still missing
// its picture.

import type { Shot } from "../../project/document";
import { cx } from "../shell/kit";
import { hasPicture } from "./visualsModel";

export function ShotTiles({
    shots,
    current,
    onChoose,
    tileAttribute,
}: {
    shots: readonly Shot[];
    current: number;
    onChoose: (index: number) => void;
    /** The data attribute that numbers each tile (from 1), for the window tests. */
    tileAttribute: "data-shot-tile" | "data-preview-tile";
}) {
    if (shots.length <= 1) return null;
    return (
        <div className="flex gap-1" role="tablist" aria-label="Shots">
            {shots.map((s, i) => (
                <button
                    type="button"
                    key={s.id}
                    role="tab"
                    aria-selected={i === current}
                    {...{ [tileAttribute]: i + 1 }}
                    onClick={() => onChoose(i)}
                    data-missing={!hasPicture(s) || undefined}
                    className={cx(
                        "relative flex h-7 flex-1 items-center justify-center rounded border text-[11px]",
                        i === current ? "border-fg" : "border-border text-muted",
                        !hasPicture(s) &&
                            "after:absolute after:top-0.5 after:right-0.5 after:h-1.5 after:w-1.5 after:rounded-full after:bg-danger after:content-['']",
                    )}
                >
                    {i + 1}
                </button>
            ))}
        </div>
    );
}
