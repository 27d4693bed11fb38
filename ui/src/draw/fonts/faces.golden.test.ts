import { describe, expect, it } from "vitest";
import { expectGolden } from "../testing/golden";
import { FACE_FILES } from "./faceFiles";
import { cssFamily, loadFaces } from "./loadFaces";

const FACES = Object.entries(FACE_FILES).flatMap(([family, files]) =>
    family === "Space Grotesk Variable"
        ? [{ family, weight: 700 }]
        : Object.keys(files).map((weight) => ({ family, weight: Number(weight) })),
);

describe("bundled faces", () => {
    it("load and paint as themselves", async () => {
        await loadFaces(FACES);
        const canvas = document.createElement("canvas");
        canvas.width = 480;
        canvas.height = 24 * FACES.length + 8;
        const ctx = canvas.getContext("2d")!;
        ctx.fillStyle = "#ffffff";
        ctx.fillRect(0, 0, canvas.width, canvas.height);
        ctx.fillStyle = "#111111";
        FACES.forEach(({ family, weight }, i) => {
            ctx.font = `${weight} 20px ${cssFamily(family)}`;
            ctx.fillText(`${family} ${weight} 1,250 Wonders`, 8, 24 * (i + 1));
            expect(document.fonts.check(ctx.font), ctx.font).toBe(true);
        });
        await expectGolden("faces", canvas);
    });
});
