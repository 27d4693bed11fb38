import { describe, expect, it } from "vitest";
import { readLook, type Look } from "../../tables/looks";
import { FILTER_ATTRS, lookFilterNodes, type FilterNode } from "./lookFilter";
import { cinemaBarShare, grainFrame, grainOffset, lookOverlayActive, vignetteAlpha } from "./lookOverlay";

function nodeMarkup(n: FilterNode): string {
    const attrs = Object.entries(n.attrs)
        .map(([k, v]) => ` ${k}="${v}"`)
        .join("");
    return n.children?.length
        ? `<${n.tag}${attrs}>${n.children.map(nodeMarkup).join("")}</${n.tag}>`
        : `<${n.tag}${attrs}/>`;
}

/** The filter as SVG markup with the given id, or undefined when the look has nothing to apply. */
function lookFilterMarkup(id: string, look: Look): string | undefined {
    const nodes = lookFilterNodes(look);
    if (nodes.length === 0) return undefined;
    const attrs = Object.entries(FILTER_ATTRS)
        .map(([k, v]) => ` ${k}="${v}"`)
        .join("");
    return `<filter id="${id.replace(/[^A-Za-z0-9_-]/g, "_")}"${attrs}>${nodes.map(nodeMarkup).join("")}</filter>`;
}

describe("the vignette", () => {
    it.each([
        ["soft", 0.711],
        ["strong", 0.905],
    ])("%s: clear in the centre, %f in a corner, darker outwards", (kind, corner) => {
        expect(vignetteAlpha(kind, 960, 540, 1920, 1080)).toBe(0);
        expect(vignetteAlpha(kind, 0, 0, 1920, 1080)).toBeCloseTo(corner, 3);
        expect(vignetteAlpha(kind, 1080, 1920, 1080, 1920)).toBeCloseTo(corner, 3);
        const along = [0, 0.2, 0.4, 0.6, 0.8, 1].map((s) =>
            vignetteAlpha(kind, 960 * (1 - s), 540 * (1 - s), 1920, 1080),
        );
        for (let i = 1; i < along.length; i++) expect(along[i]!).toBeGreaterThan(along[i - 1]!);
    });

    it("draws nothing when off or unknown", () => {
        expect(vignetteAlpha("off", 0, 0, 1920, 1080)).toBe(0);
        expect(vignetteAlpha("medium", 0, 0, 1920, 1080)).toBe(0);
    });
});

describe("the grain position", () => {
    it.each([
        [0, 0, [0, 0]],
        [41.6, 0, [0, 0]],
        [41.67, 1, [79, 89]],
        [1000 / 12, 2, [158, 18]],
        [1000, 24, [(24 * 7919) % 160, (24 * 104729) % 160]],
        [-5, 0, [0, 0]],
    ])("at %f ms is frame %i at %j", (t, frame, offset) => {
        expect(grainFrame(t)).toBe(frame);
        expect(grainOffset(grainFrame(t))).toEqual(offset);
    });
});

describe("cinema bars", () => {
    it.each([
        ["16:9", true, 0.1281],
        ["16:9", false, 0],
        ["9:16", true, 0],
        ["1:1", true, 0],
    ])("on %s with bars %s cover %f of the height each", (aspect, letterbox, share) => {
        expect(cinemaBarShare({ letterbox }, aspect)).toBeCloseTo(share, 4);
    });

    it("make the overlay active only where they fit", () => {
        expect(lookOverlayActive({ letterbox: true }, "16:9")).toBe(true);
        expect(lookOverlayActive({ letterbox: true }, "9:16")).toBe(false);
        expect(lookOverlayActive({ grain: "fine" }, "9:16")).toBe(true);
        expect(lookOverlayActive({ preset: "cinematic" }, "16:9")).toBe(false);
    });
});

describe("the look's filter", () => {
    it.each([
        ["none", 1, []],
        ["cinematic", 0, []],
        ["cinematic", 1, ["feComponentTransfer", "feComponentTransfer", "feColorMatrix"]],
        ["bw", 1, ["feColorMatrix", "feComponentTransfer"]],
        ["punchy", 1, ["feComponentTransfer", "feColorMatrix"]],
        ["noir", 0.5, ["feColorMatrix", "feComponentTransfer", "feComposite"]],
    ])("%s at strength %f is %j", (preset, strength, tags) => {
        expect(lookFilterNodes(readLook({ preset, strength })).map((n) => n.tag)).toEqual(tags);
    });

    it("holds 65 table points per channel, 20 matrix values, and mixes by the strength", () => {
        const nodes = lookFilterNodes(readLook({ preset: "noir", strength: 0.25 }));
        expect(nodes[0]!.attrs.values!.split(" ")).toHaveLength(20);
        for (const f of nodes[1]!.children!) {
            expect(f.attrs.type).toBe("table");
            expect(f.attrs.tableValues!.split(" ")).toHaveLength(65);
        }
        expect(nodes[2]!.attrs).toMatchObject({ in2: "SourceGraphic", operator: "arithmetic", k2: "0.25", k3: "0.75" });
    });

    it("writes markup filtering sRGB values under a safe id, and none for no look", () => {
        const text = lookFilterMarkup('look "x"<y>', readLook({ preset: "bw" }))!;
        expect(text.startsWith('<filter id="look__x__y_" color-interpolation-filters="sRGB"')).toBe(true);
        expect(text).toContain('<feFuncR type="table" tableValues="0 ');
        expect(text.endsWith("</filter>")).toBe(true);
        expect(lookFilterMarkup("a", readLook({ preset: "none" }))).toBeUndefined();
    });
});
