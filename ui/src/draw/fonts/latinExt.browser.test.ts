// Letters of the Latin Extended subset (Ł, ź, ř) paint in the card's own face, from that face's
// latin-ext file, while plain Latin text still paints from the latin file alone.
import { describe, expect, it } from "vitest";
import { context2d, makeCanvas } from "../canvas";
import { isBlank, pixelHash } from "../testing/golden";
import { FACE_FILES, type Subset } from "./faceFiles";
import { cssFamily, loadFaces } from "./loadFaces";

const FACES = Object.entries(FACE_FILES).flatMap(([family, files]) =>
    family === "Space Grotesk Variable"
        ? [{ family, weight: 700 }]
        : Object.keys(files).map((weight) => ({ family, weight: Number(weight) })),
);

/** One subset's file alone, under a family of its own and for every character. */
async function fileAlone(family: string, weight: number, subset: Subset): Promise<string> {
    const alone = `${family} ${weight} ${subset} alone`;
    const face = new FontFace(alone, `url("${FACE_FILES[family]![weight]![subset]}")`, { weight: String(weight) });
    document.fonts.add(await face.load());
    return alone;
}

/** The text painted in a family at a weight, as a pixel hash, and its width. */
async function painted(family: string, weight: number, text: string): Promise<{ hash: string; width: number }> {
    const canvas = makeCanvas(520, 90);
    const ctx = context2d(canvas);
    ctx.fillStyle = "#ffffff";
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    ctx.fillStyle = "#111111";
    ctx.font = `${weight} 56px ${cssFamily(family)}`;
    ctx.fillText(text, 10, 66);
    expect(isBlank(canvas), `${family} ${weight} painted ${text}`).toBe(false);
    return { hash: await pixelHash(canvas), width: ctx.measureText(text).width };
}

describe("Latin Extended letters", () => {
    it.each(FACES)("paint in $family $weight", async ({ family, weight }) => {
        await loadFaces([{ family, weight }]);
        const extAlone = await fileAlone(family, weight, "latin-ext");
        const latinAlone = await fileAlone(family, weight, "latin");

        // Letters of the extended subset come from the face's latin-ext file.
        expect(await painted(family, weight, "Łźř")).toEqual(await painted(extAlone, weight, "Łźř"));
        // With the latin file alone they fell back to another face.
        const mixed = await painted(family, weight, "Łódź ř");
        expect(mixed.hash).not.toBe((await painted(latinAlone, weight, "Łódź ř")).hash);
        // Plain Latin text paints from the latin file as it did.
        expect(await painted(family, weight, "Wonders 1,250")).toEqual(
            await painted(latinAlone, weight, "Wonders 1,250"),
        );
    });
});
