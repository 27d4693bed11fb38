// A colour look as an SVG filter: the look's preview steps (per-channel lookup tables and colour matrices) become
// filter primitives, described here as plain data so the pickers' tiles and the live canvas build the same filter.
// The steps were computed on gamma-encoded values, like the export's grade, so the filter works in sRGB.
import { previewSteps, type Look } from "../../tables/looks";

/** One filter primitive: its element name, its attributes and its children (the per-channel functions). */
export interface FilterNode {
    tag: "feComponentTransfer" | "feFuncR" | "feFuncG" | "feFuncB" | "feColorMatrix" | "feComposite";
    attrs: Record<string, string>;
    children?: FilterNode[];
}

/** The filter element's own attributes: the whole picture, filtered on sRGB values. */
export const FILTER_ATTRS: Readonly<Record<string, string>> = {
    "color-interpolation-filters": "sRGB",
    x: "0",
    y: "0",
    width: "100%",
    height: "100%",
};

const SVG_NS = "http://www.w3.org/2000/svg";

/** A number for an attribute: at most five decimals, no trailing zeros. */
function attrNum(v: number): string {
    const r = Math.round(v * 100000) / 100000;
    return String(Object.is(r, -0) ? 0 : r);
}

const list = (values: number[]) => values.map(attrNum).join(" ");

/**
 * The filter primitives of a look, in order, or an empty list when the look grades nothing (no preset, strength
 * 0, or a preset without previewable steps). A strength below 1 mixes the graded picture with the original.
 */
export function lookFilterNodes(look: Look): FilterNode[] {
    const { steps, blend } = previewSteps(look);
    if (steps.length === 0) return [];
    const nodes = steps.map((step): FilterNode =>
        step.kind === "table"
            ? {
                  tag: "feComponentTransfer",
                  attrs: {},
                  children: [
                      { tag: "feFuncR", attrs: { type: "table", tableValues: list(step.r) } },
                      { tag: "feFuncG", attrs: { type: "table", tableValues: list(step.g) } },
                      { tag: "feFuncB", attrs: { type: "table", tableValues: list(step.b) } },
                  ],
              }
            : { tag: "feColorMatrix", attrs: { type: "matrix", values: list(step.values) } },
    );
    if (blend < 1) {
        nodes.push({
            tag: "feComposite",
            attrs: {
                in2: "SourceGraphic",
                operator: "arithmetic",
                k1: "0",
                k2: attrNum(blend),
                k3: attrNum(1 - blend),
                k4: "0",
            },
        });
    }
    return nodes;
}

function buildNode(doc: Document, n: FilterNode): Element {
    const el = doc.createElementNS(SVG_NS, n.tag);
    for (const [k, v] of Object.entries(n.attrs)) el.setAttribute(k, v);
    for (const c of n.children ?? []) el.appendChild(buildNode(doc, c));
    return el;
}

/**
 * Puts the look's filter into an `<svg>` element (replacing one with the same id), so a canvas can use it as
 * `ctx.filter = "url(#id)"`. Returns the reference to use, or "none" when the look has nothing to apply.
 */
export function placeLookFilter(svg: Element, id: string, look: Look): string {
    const doc = svg.ownerDocument;
    const safeId = id.replace(/[^A-Za-z0-9_-]/g, "_");
    for (const old of Array.from(svg.querySelectorAll("filter"))) if (old.id === safeId) old.remove();
    const nodes = lookFilterNodes(look);
    if (nodes.length === 0) return "none";
    const filter = doc.createElementNS(SVG_NS, "filter");
    filter.setAttribute("id", safeId);
    for (const [k, v] of Object.entries(FILTER_ATTRS)) filter.setAttribute(k, v);
    for (const n of nodes) filter.appendChild(buildNode(doc, n));
    svg.appendChild(filter);
    return `url(#${safeId})`;
}
