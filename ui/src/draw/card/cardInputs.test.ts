import { describe, expect, it } from "vitest";
import { defaultCaption, type Project, type Shot } from "../../project/document";
import { cardKey, cardSpec, cardWordTimes, fnv1a, type CardContext } from "./cardInputs";

/** The stored clip's path while its key still matches the shot, else null (draw it again). */
function cardClipPath(
    project: Parameters<typeof cardSpec>[0],
    shot: Shot,
    shotLength: number,
    context: CardContext = {},
): string | null {
    if (shot.footage !== "motion-graphic" || !shot.cardClip?.path) return null;
    return shot.cardClip.key === cardKey(cardSpec(project, shot, shotLength, context)) ? shot.cardClip.path : null;
}

const project = (over: Partial<Project> & { graphicsDirection?: string } = {}) => ({
    aspectRatio: "16:9" as const,
    cardBackground: "#101018",
    caption: { ...defaultCaption(), highlight: "#8b5cf6", size: 64 },
    ...over,
});
const shot = (over: Record<string, unknown> = {}): Shot => ({
    id: "shot_1",
    footage: "motion-graphic",
    visualPrompt: "A planned card",
    weight: 1,
    ...over,
});

describe("card inputs", () => {
    it.each([
        [
            "one-item list draws as a statement",
            {},
            { graphicTemplate: "list", graphicItems: [" Only one ", ""] },
            3000,
            {},
            { template: "statement", text: "A planned card", items: undefined },
        ],
        ["1500 ms gets no exit", {}, {}, 1500, {}, { exitAt: -1 }],
        ["1600 ms exits at 1070", {}, {}, 1600, {}, { clipMs: 1600, exitAt: 1070 }],
        ["20 s plain lasts its natural length", {}, {}, 20000, {}, { clipMs: 1410, exitAt: -1 }],
        [
            "20 s grid lasts the shot, with an exit",
            {},
            { graphicBackdrop: "grid" },
            20000,
            {},
            { clipMs: 20000, exitAt: 19470, shotMs: 20000 },
        ],
        ["an icon outside the card table is ignored", {}, { graphicIcon: "wine" }, 3000, {}, { icon: undefined }],
        [
            "an icon on a quote is ignored",
            {},
            { graphicTemplate: "quote", graphicIcon: "trophy" },
            3000,
            {},
            { icon: undefined },
        ],
        ["an icon of the table on a statement is kept", {}, { graphicIcon: "trophy" }, 3000, {}, { icon: "trophy" }],
        ["white background gets dark ink", {}, { graphicBg: "#FFFFFF" }, 3000, {}, { bg: "#ffffff", ink: "#111111" }],
        [
            "unreadable background comes from the accent",
            { cardBackground: "nope" },
            {},
            3000,
            {},
            { bg: "#161622", ink: "#ffffff" },
        ],
        ["portrait frames", { aspectRatio: "9:16" as const }, {}, 3000, {}, { w: 1080, h: 1920 }],
        [
            "footage takes the previous picture",
            {},
            { graphicBackdrop: "footage" },
            3000,
            { previousPicture: "/p/a.png" },
            { backdropPath: "/p/a.png" },
        ],
        [
            "unknown ids fall back",
            {},
            { graphicTemplate: "nope", graphicEntrance: "nope", graphicBackdrop: "nope" },
            3000,
            {},
            { template: "statement", entrance: "auto", backdrop: "plain" },
        ],
    ] as [string, Partial<Project>, Record<string, unknown>, number, CardContext, Record<string, unknown>][])(
        "%s",
        (_, p, s, length, context, expected) => {
            const spec = cardSpec(project(p), shot(s), length, context) as unknown as Record<string, unknown>;
            expect(Object.fromEntries(Object.keys(expected).map((key) => [key, spec[key]]))).toEqual(expected);
        },
    );

    it("draws Arabic text in the caption font, right to left, whatever the type style", () => {
        const spec = cardSpec(
            project({ graphicsType: "condensed", graphicsDirection: "auto" }),
            shot({ graphicText: "مرحبا بالعالم" }),
            3000,
        );
        expect(spec.type).toMatchObject({
            label: "Captions",
            display: defaultCaption().font.trim() || "Arial",
            weight: 700,
            upper: false,
        });
        expect(spec.rtl).toBe(true);
        expect(
            cardSpec(project({ graphicsType: "condensed" }), shot({ graphicText: "Hello" }), 3000).type.display,
        ).toBe("Bebas Neue");
    });

    it("spaces the words 110 ms apart when the narration says fewer than half of them", () => {
        const spoken = [
            { text: "Nothing", startMs: 0 },
            { text: "four", startMs: 300 },
            { text: "else", startMs: 600 },
        ];
        expect(cardWordTimes("One two three four five", spoken)).toEqual([0, 110, 220, 330, 440]);
        const said = [
            { text: "one", startMs: 100 },
            { text: "two", startMs: 400 },
            { text: "three,", startMs: 700 },
        ];
        expect(cardWordTimes("One two big three", said)).toEqual([100, 400, 510, 700]);
        expect(
            cardSpec(project(), shot({ graphicText: "One two", graphicEntrance: "words" }), 3000, { spoken: said })
                .wordTimes,
        ).toEqual([100, 400]);
    });

    it("keys the clip by its fields in order and finds stale clips", () => {
        const spec = cardSpec(project(), shot({ graphicKicker: "Kick" }), 3000);
        expect(Object.keys(spec)).toEqual([
            "v",
            "template",
            "text",
            "entrance",
            "backdrop",
            "bg",
            "accent",
            "ink",
            "type",
            "kicker",
            "exitAt",
            "rtl",
            "basePx",
            "w",
            "h",
            "introMs",
            "shotMs",
            "seed",
            "clipMs",
            "drawVer",
        ]);
        expect(spec.seed).toBe(fnv1a("shot_1"));
        // FNV-1a over the UTF-8 bytes, plain ASCII or not.
        expect(["", "a", "foobar", "é", "café"].map(fnv1a)).toEqual([
            0x811c9dc5,
            0xe40c292c,
            0xbf9cf968,
            0x1e9de8c1,
            fnv1aOfBytes([0x63, 0x61, 0x66, 0xc3, 0xa9]),
        ]);
        const fresh = shot({ cardClip: { path: "/c.mp4", key: cardKey(spec) }, graphicKicker: "Kick" });
        expect(cardClipPath(project(), fresh, 3000)).toBe("/c.mp4");
        expect(cardClipPath(project(), fresh, 3100)).toBeNull();
    });
});

function fnv1aOfBytes(bytes: number[]): number {
    let hash = 2166136261;
    for (const b of bytes) hash = Math.imul(hash ^ b, 16777619) >>> 0;
    return hash;
}
