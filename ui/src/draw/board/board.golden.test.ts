import { describe, it } from "vitest";
import { context2d, makeCanvas } from "../canvas";
import { expectGolden } from "../testing/golden";
import { boardOf, EVERY_KIND, testPicture } from "./board.fixture";
import { drawBoardFrame } from "./drawBoardFrame";
import { loadHandFaces } from "./handFaces";
import { prepareBoard } from "./prepareBoard";
import { handSprite, mirrorSprite } from "./sprites";
import { SURFACES, surfaceLight, surfaceTile } from "./surfaces";

const SKINS = ["light", "medium", "dark"];
const SLEEVES = ["blue", "white", "grey"];

describe("whiteboard goldens", () => {
    it("draws the eleven surfaces with hands of every skin and sleeve", async () => {
        const cw = 160;
        const ch = 90;
        const sheet = makeCanvas(cw * 4, ch * 3);
        const ctx = context2d(sheet);
        SURFACES.forEach((surface, k) => {
            const x = (k % 4) * cw;
            const y = Math.floor(k / 4) * ch;
            ctx.save();
            ctx.beginPath();
            ctx.rect(x, y, cw, ch);
            ctx.clip();
            ctx.drawImage(surfaceTile(surface), 0, 0, 384, 216, x, y, cw, ch);
            ctx.drawImage(surfaceLight(surface, cw, ch), x, y);
            const made = handSprite({
                skin: SKINS[k % 3]!,
                sleeve: SLEEVES[Math.floor(k / 3) % 3]!,
                tool: surface.tool,
                colour: surface.ink,
                size: 0.08,
            });
            const sprite = surface.glow ? mirrorSprite(made) : made;
            const tx = x + (surface.glow ? 0.6 : 0.35) * cw;
            const ty = y + 0.4 * ch;
            ctx.globalAlpha = 0.22;
            ctx.drawImage(
                sprite.shadows[1]!,
                tx - sprite.tipX + 4,
                ty - sprite.tipY + 6,
                sprite.canvas.width,
                sprite.canvas.height,
            );
            ctx.globalAlpha = 1;
            ctx.drawImage(sprite.canvas, tx - sprite.tipX, ty - sprite.tipY);
            ctx.restore();
        });
        await expectGolden("board-surfaces", sheet);
    });

    it("draws a board of every kind over time, coloured by hand, by a wash and not at all", async () => {
        await loadHandFaces();
        const w = 256;
        const h = 144;
        const rows = [
            { colour: "hand" as const, times: [0.6, 2, 3.5, 5, 6.9] },
            { colour: "wash" as const, times: [0.6, 2, 3.5, 5, 6.9] },
            { colour: "none" as const, times: [0.6, 2, 3.5, 5, 6.9] },
        ];
        const sheet = makeCanvas(w * 5, h * rows.length);
        const ctx = context2d(sheet);
        const frame = makeCanvas(w, h);
        for (const [r, row] of rows.entries()) {
            const board = await prepareBoard(boardOf(EVERY_KIND, { colour: row.colour }, w, h), {
                loadPicture: testPicture,
            });
            row.times.forEach((t, k) => {
                drawBoardFrame(frame, board, t);
                ctx.drawImage(frame, k * w, r * h);
            });
        }
        await expectGolden("board-times", sheet, 0.01);
    });
});
