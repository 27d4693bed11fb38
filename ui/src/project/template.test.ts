import { describe, expect, it } from "vitest";
import { applyTemplate, templateDifferences } from "./template";
import { TEMPLATES } from "../tables/templates";
import { newProject } from "./document";
import { systemClock } from "../store/clock";

describe("templates", () => {
    it("keeps the source mode of a manual project and sets the template's settings", () => {
        const p = { ...newProject(systemClock), chunkMode: "manual" as const, sourceMode: "stock-video" as const };
        p.director.palette = ["stock-video", "chart"];
        const t = applyTemplate(p, "top10");
        expect(t.sourceMode).toBe("stock-video");
        expect(t.aspectRatio).toBe("9:16");
        expect(t.director).toMatchObject({
            pacing: "punchy",
            palette: ["stock-video", "chart", "map", "motion-graphic"],
            openingHook: true,
            hookStyles: ["number", "rapid-fire"],
            photoTreatments: true,
            treatmentKinds: ["torn-reveal", "polaroid"],
            chapterTitles: true,
            timeJumps: false,
            reHookEverySec: 0,
            nameTags: false,
        });
        expect(t.look).toEqual({ preset: "punchy", strength: 1, grain: "off", vignette: "off", letterbox: false });
        expect(t).toMatchObject({ mapTheme: "clean", graphicsType: "impact", template: "top10" });
        expect(t.caption.overGraphics).toBe("cards");
        expect(t.sfx).toMatchObject({ enabled: true, density: "punchy" });
        expect(t.lightFx!.enabled).toBe(true);
        expect(templateDifferences(t)).toEqual([]);
        expect(templateDifferences({ ...t, aspectRatio: "16:9", director: { ...t.director, pacing: "calm" } })).toEqual(
            ["Frame", "Cut rhythm"],
        );
    });

    it("switches an automatic project to the director, with only picture sources kept", () => {
        const t = applyTemplate(newProject(systemClock), "history");
        expect(t.sourceMode).toBe("ai-director");
        expect(t.director.palette).toEqual([
            "ai-image",
            "stock-image",
            "stock-video",
            "chart",
            "map",
            "timeline",
            "motion-graphic",
        ]);
        expect(t.host).toEqual({ characterId: "historian", place: "left" });
    });

    it("handles hosts: own characters stay, template hosts go with a template without one", () => {
        const own = { ...newProject(systemClock), host: { characterId: "own:me", place: "right" } };
        expect(applyTemplate(own, "news-explainer", [{ id: "own:me" }]).host).toEqual({
            characterId: "own:me",
            place: "right",
        });
        const anchored = applyTemplate(newProject(systemClock), "news-explainer");
        expect(applyTemplate(anchored, "documentary").host).toBeUndefined();
        const other = { ...newProject(systemClock), host: { characterId: "robot", place: "left" } };
        expect(applyTemplate(other, "documentary").host).toEqual({ characterId: "robot", place: "left" });
    });

    it("only records an unknown template", () => {
        const p = newProject(systemClock);
        expect(applyTemplate(p, "custom")).toEqual({ ...p, template: "custom" });
    });

    it("gives every template its texts", () => {
        for (const t of TEMPLATES) {
            expect(t.blurb.length, t.id).toBeGreaterThan(30);
            expect(t.forWhat.length, t.id).toBeGreaterThan(10);
            expect(t.brief.length, t.id).toBeGreaterThan(200);
        }
    });
});
