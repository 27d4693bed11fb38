// The colour-look picker: one tile per look showing the project's first picture through the look's filter (or the
// look's sample picture), the strength, film grain, vignette and cinema bars.

import { useEffect, useId, useState, type ReactElement } from "react";
import { assetUrl, inWindow, visuals } from "../../bridge/api";
import { lookFilterNodes, FILTER_ATTRS, type FilterNode } from "../../draw/look/lookFilter";
import type { Project } from "../../project/document";
import { appStore } from "../../store/instance";
import { choosePreset, GRAIN_CHOICES, LOOK_PRESETS, readLook, VIGNETTE_CHOICES, type Look } from "../../tables/looks";
import { Chip, cx, Range } from "../shell/kit";
import {
    changeLook,
    cinemaBarsText,
    firstUsablePicture,
    lookHint,
    lookSample,
    LOOK_FOOTNOTE,
    strengthPercent,
} from "./pickerModel";

const camel = (name: string) => name.replace(/-([a-z])/g, (_m, c: string) => c.toUpperCase());

function filterElement(n: FilterNode, key: number): ReactElement {
    const Tag = n.tag;
    const attrs = Object.fromEntries(Object.entries(n.attrs).map(([k, v]) => [camel(k), v]));
    return (
        <Tag key={key} {...attrs}>
            {n.children?.map(filterElement)}
        </Tag>
    );
}

/** The look's SVG filter as a React element, or nothing when the look has no grade. */
export function LookFilter({ id, look }: { id: string; look: Look }) {
    const nodes = lookFilterNodes(look);
    if (nodes.length === 0) return null;
    const attrs = Object.fromEntries(Object.entries(FILTER_ATTRS).map(([k, v]) => [camel(k), v]));
    return (
        <filter id={id} {...attrs}>
            {nodes.map(filterElement)}
        </filter>
    );
}

/** The address of the project's first usable picture (a clip shows its thumbnail), once known. */
function useTilePicture(project: Project): string | undefined {
    const first = firstUsablePicture(project);
    const [thumb, setThumb] = useState<{ path: string; url: string } | undefined>();
    const path = first?.path;
    const kind = first?.kind;
    useEffect(() => {
        if (!path || kind !== "video" || !inWindow()) return;
        let live = true;
        visuals
            .thumb(path)
            .then((t) => live && typeof t === "string" && setThumb({ path, url: assetUrl(t) }))
            .catch(() => undefined);
        return () => {
            live = false;
        };
    }, [path, kind]);
    if (!first || !inWindow()) return undefined;
    if (first.kind === "image") return assetUrl(first.path);
    return thumb?.path === first.path ? thumb.url : undefined;
}

/** A labelled row of chips, one of which is chosen. */
function ChoiceRow({
    label,
    choices,
    value,
    onPick,
}: {
    label: string;
    choices: readonly { id: string; label: string }[];
    value: string;
    onPick: (id: string) => void;
}) {
    return (
        <div className="flex flex-wrap items-center gap-1" role="group" aria-label={label}>
            <span className="w-24">{label}</span>
            {choices.map((c) => (
                <Chip key={c.id} active={value === c.id} onClick={() => onPick(c.id)}>
                    {c.label}
                </Chip>
            ))}
        </div>
    );
}

export function LookPicker({ project, narrow = false }: { project: Project; narrow?: boolean }) {
    const look = readLook(project.look);
    const prefix = useId().replace(/[^A-Za-z0-9_-]/g, "");
    const picture = useTilePicture(project);
    const tall = project.aspectRatio === "9:16";
    const set = (next: Look) => appStore.getState().patchProject({ look: next });
    const bars = cinemaBarsText(project.aspectRatio);
    const [vw, vh] = tall ? [90, 160] : [160, 90];
    return (
        <div className="flex flex-col gap-3 text-sm" data-panel="look-picker">
            <div className={cx("grid gap-2", narrow ? "grid-cols-2" : tall ? "grid-cols-5" : "grid-cols-3")}>
                {LOOK_PRESETS.map((p) => {
                    const active = look.preset === p.id;
                    const tileLook = { ...look, preset: p.id, strength: 1 };
                    const fid = `${prefix}-look-${p.id}`;
                    return (
                        <button
                            key={p.id}
                            type="button"
                            aria-pressed={active}
                            data-look={p.id}
                            title={p.hint}
                            onClick={() => set(choosePreset(look, p.id))}
                            className={cx(
                                "flex flex-col gap-1 rounded-xl border p-1.5 text-left",
                                active ? "border-fg bg-surface-2" : "border-border bg-surface hover:bg-surface-2",
                            )}
                        >
                            <svg viewBox={`0 0 ${vw} ${vh}`} className="w-full rounded-md bg-black" aria-hidden>
                                {picture && (
                                    <defs>
                                        <LookFilter id={fid} look={tileLook} />
                                    </defs>
                                )}
                                <image
                                    href={picture ?? lookSample(p.id, project.aspectRatio)}
                                    width={vw}
                                    height={vh}
                                    preserveAspectRatio="xMidYMid slice"
                                    filter={
                                        picture && lookFilterNodes(tileLook).length > 0 ? `url(#${fid})` : undefined
                                    }
                                />
                            </svg>
                            <span className="px-1 text-xs font-medium">{p.label}</span>
                        </button>
                    );
                })}
            </div>
            <p className="text-xs text-muted" data-look-hint>
                {lookHint(look)}
            </p>
            <label className="flex items-center gap-3">
                <span className="w-24">Strength</span>
                <Range
                    min={0}
                    max={100}
                    step={5}
                    value={strengthPercent(look)}
                    disabled={look.preset === "none"}
                    aria-label="Strength"
                    onChange={(e) => set(changeLook(project, { strength: Number(e.target.value) / 100 }))}
                    className="flex-1"
                />
                <span className="w-10 text-right text-xs text-muted">{strengthPercent(look)}%</span>
            </label>
            <ChoiceRow
                label="Film grain"
                choices={GRAIN_CHOICES}
                value={look.grain}
                onPick={(grain) => set(changeLook(project, { grain }))}
            />
            <ChoiceRow
                label="Vignette"
                choices={VIGNETTE_CHOICES}
                value={look.vignette}
                onPick={(vignette) => set(changeLook(project, { vignette }))}
            />
            <label className={cx("flex items-start gap-2", !bars.allowed && "text-muted")}>
                <input
                    type="checkbox"
                    data-switch="letterbox"
                    checked={look.letterbox && bars.allowed}
                    disabled={!bars.allowed}
                    onChange={(e) => set(changeLook(project, { letterbox: e.target.checked }))}
                    className="mt-1"
                />
                <span className="flex flex-col">
                    <span>Cinema bars</span>
                    <span className="text-xs text-muted">{bars.text}</span>
                </span>
            </label>
            <p className="text-xs text-muted">{LOOK_FOOTNOTE}</p>
        </div>
    );
}
