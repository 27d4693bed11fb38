// A long list that renders only the rows near what its scrolling container shows: the rows above and below stand
// in as two spacers of their height. Row heights are measured once a row has been shown (rows may wrap and grow)
// and estimated before, so the scroll bar is right for what has been seen and close for the rest. Each row is the
// one element its render gives, placed straight in the list, so the list's own layout and selectors such as
// "list > row + row" stay as they were; the list's gap between rows is given in pixels.

import { Fragment, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";

/** Pixels of rows rendered past each edge of the visible part, so that scrolling shows no blank. */
const OVERSCAN_PX = 800;

export interface Range {
    start: number;
    end: number;
}

/**
 * The rows to render: those overlapping [top − overscan, top + height + overscan] in list coordinates, given each
 * row's height. At least one row is rendered while there are rows.
 */
export function visibleRange(heights: readonly number[], top: number, height: number, overscan = OVERSCAN_PX): Range {
    const from = top - overscan;
    const to = top + height + overscan;
    let y = 0;
    let start = heights.length;
    let end = heights.length;
    for (let i = 0; i < heights.length; i++) {
        const bottom = y + heights[i]!;
        if (start === heights.length && bottom > from) start = i;
        if (y >= to) {
            end = i;
            break;
        }
        y = bottom;
    }
    if (start >= end && heights.length > 0) {
        start = Math.min(start, heights.length - 1);
        end = start + 1;
    }
    return { start, end };
}

function scrollParent(el: HTMLElement): HTMLElement | undefined {
    for (let p = el.parentElement; p; p = p.parentElement) {
        const { overflowY } = getComputedStyle(p);
        if (overflowY === "auto" || overflowY === "scroll") return p;
    }
    return undefined;
}

export function VirtualList<T>({
    items,
    keyOf,
    estimate,
    render,
    className,
    gap = 0,
    id,
    scrollTo,
    as: List = "div",
}: {
    items: readonly T[];
    keyOf: (item: T) => string;
    /** The height a row is taken to have before it was shown. */
    estimate: (item: T) => number;
    render: (item: T, index: number) => ReactNode;
    className?: string;
    /** The gap between rows that the list's class sets, in pixels. */
    gap?: number;
    id?: string;
    /** A row to bring to the top of the view; a new object asks again. */
    scrollTo?: { key: string };
    /** The list's element: "ol" for numbered rows, which are then `li` elements (and so are the spacers). */
    as?: "div" | "ol";
}) {
    const box = useRef<HTMLDivElement | null>(null);
    const measured = useRef(new Map<string, number>());
    const [view, setView] = useState({ top: 0, height: typeof innerHeight === "number" ? innerHeight : 1000 });
    const [, setMeasures] = useState(0);
    // Each row's height with the gap after it.
    const heights = items.map((item) => (measured.current.get(keyOf(item)) ?? estimate(item)) + gap);
    const { start, end } = visibleRange(heights, view.top, view.height);

    // Where the visible part of the scrolling container lies in the list, followed on scroll and resize.
    useLayoutEffect(() => {
        const el = box.current;
        if (!el) return;
        const parent = scrollParent(el);
        const update = () => {
            const viewTop = parent ? parent.getBoundingClientRect().top : 0;
            const viewHeight = parent ? parent.clientHeight : innerHeight;
            const top = viewTop - el.getBoundingClientRect().top;
            setView((v) => (Math.abs(v.top - top) < 1 && v.height === viewHeight ? v : { top, height: viewHeight }));
        };
        update();
        const target: HTMLElement | Window = parent ?? window;
        target.addEventListener("scroll", update, { passive: true });
        const ro = new ResizeObserver(update);
        ro.observe(parent ?? el);
        return () => {
            target.removeEventListener("scroll", update);
            ro.disconnect();
        };
    }, []);

    // Rows are measured whenever their size changes (a change renders the list again at the next frame). Each
    // row is the one element its render gives, so the list's children between the spacers are the rows in order.
    const frame = useRef(0);
    const observer = useRef<ResizeObserver | null>(null);
    const rowKeys = useRef(new WeakMap<Element, string>());
    const observed = useRef(new Set<Element>());
    useEffect(
        () => () => {
            observer.current?.disconnect();
            cancelAnimationFrame(frame.current);
        },
        [],
    );
    useLayoutEffect(() => {
        const el = box.current;
        if (!el) return;
        observer.current ??= new ResizeObserver((entries) => {
            let changed = false;
            for (const e of entries) {
                const key = rowKeys.current.get(e.target);
                const h = (e.target as HTMLElement).offsetHeight;
                if (key !== undefined && h > 0 && measured.current.get(key) !== h) {
                    measured.current.set(key, h);
                    changed = true;
                }
            }
            if (changed && frame.current === 0)
                frame.current = requestAnimationFrame(() => {
                    frame.current = 0;
                    setMeasures((n) => n + 1);
                });
        });
        const rows = [...el.children].filter((c) => !c.hasAttribute("data-virtual-spacer"));
        rows.forEach((row, k) => {
            const item = items[start + k];
            if (item === undefined) return;
            rowKeys.current.set(row, keyOf(item));
            if (!observed.current.has(row)) {
                observed.current.add(row);
                observer.current!.observe(row);
            }
        });
        for (const row of observed.current)
            if (!row.isConnected) {
                observed.current.delete(row);
                observer.current.unobserve(row);
            }
    });

    // Scrolling to a row: first to where the heights known put it, then, once rendered, exactly to it.
    useEffect(() => {
        const el = box.current;
        if (!scrollTo || !el) return;
        const parent = scrollParent(el);
        const index = items.findIndex((item) => keyOf(item) === scrollTo.key);
        if (!parent || index < 0) return;
        const before = heights.slice(0, index).reduce((a, b) => a + b, 0);
        parent.scrollTop += el.getBoundingClientRect().top - parent.getBoundingClientRect().top + before;
        // Once rendered, the row is the child at its place after the spacer.
        const exact = requestAnimationFrame(() => {
            const rows = [...el.children].filter((c) => !c.hasAttribute("data-virtual-spacer"));
            const first = items.findIndex((item) => rowKeys.current.get(rows[0]!) === keyOf(item));
            rows[index - first]?.scrollIntoView({ block: "start" });
        });
        return () => cancelAnimationFrame(exact);
        // Only a new request scrolls; the list changing meanwhile does not.
        // eslint-disable-next-line react-hooks/exhaustive-deps
    }, [scrollTo]);

    // A spacer stands for its rows and the gaps between them; the list's gap follows it.
    const spacer = (from: number, to: number) => heights.slice(from, to).reduce((a, b) => a + b, 0) - gap;
    const Spacer = List === "ol" ? "li" : "div";
    return (
        <List ref={box as React.RefObject<HTMLDivElement & HTMLOListElement>} className={className} id={id}>
            {start > 0 && <Spacer style={{ height: spacer(0, start) }} data-virtual-spacer aria-hidden />}
            {items.slice(start, end).map((item, k) => (
                <Fragment key={keyOf(item)}>{render(item, start + k)}</Fragment>
            ))}
            {end < items.length && (
                <Spacer style={{ height: spacer(end, items.length) }} data-virtual-spacer aria-hidden />
            )}
        </List>
    );
}
