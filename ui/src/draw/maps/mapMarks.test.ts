import { describe, expect, it } from "vitest";
import { recordingContext } from "../testing/recordingContext";
import { drawVehicle } from "./mapMarks";
import { paletteOf } from "../card/palette";
import { mapTheme } from "./mapThemes";
import type { Vehicle } from "./mapKinds";

describe("vehicles", () => {
    /** The x of every point a vehicle's drawing goes to, in its own frame (it faces +x, centred at 0). */
    function pointsOf(vehicle: Vehicle): { x: number; y: number; op: string }[] {
        const { ctx, log } = recordingContext();
        drawVehicle(
            ctx,
            mapTheme(paletteOf({ bg: "#101018", accent: "#ffcc00", ink: "#f4f4f4" }, "clean")),
            vehicle,
            0,
            0,
            0,
            1,
            1,
            1,
        );
        return log.flatMap((r) => {
            const [op, ...args] = r as [string, ...number[]];
            if (op === "moveTo" || op === "lineTo") return [{ x: args[0]!, y: args[1]!, op }];
            if (op === "quadraticCurveTo") return [{ x: args[2]!, y: args[3]!, op }];
            return [];
        });
    }

    it.each([
        ["ship", 92, true],
        ["plane", 100, false],
        ["car", 76, false],
    ] as const)("a %s %i long trails a wake behind it: %s", (vehicle, length, wake) => {
        const behind = pointsOf(vehicle).filter((p) => p.x < -0.6 * length);
        expect(behind.length > 0).toBe(wake);
        if (wake) {
            // The wake opens out to both sides as it falls behind.
            const far = behind.reduce((a, p) => (p.x < a.x ? p : a));
            expect(far.x).toBeLessThan(-1.2 * length);
            expect(behind.some((p) => p.y > 0.3 * length) && behind.some((p) => p.y < -0.3 * length)).toBe(true);
        }
    });
});
