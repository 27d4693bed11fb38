// The status chips of the Visuals stage as the application feeds them: the scene card and "Preview all" rendered
// over the open store while the application's clip runner draws (here it cannot: the page has no canvas fonts).

import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { afterEach, describe, expect, it, vi } from "vitest";
import { newProject, type Project, type Shot } from "../../project/document";
import { appStore } from "../../store/instance";
import { clipDrawStatus, clipRunner } from "../../wiring/drawnClips";
import { closePage, fakePage } from "../../wiring/page.fixture";
import { PreviewAll } from "./PreviewAll";
import { SceneCard } from "./SceneCard";

function project(shot: Shot): Project {
    const p = newProject({ now: () => 1700000000000, random: () => 0.5 });
    p.id = "proj_chips";
    p.sourceMode = "ai-director";
    p.scenes = [
        {
            id: "s1",
            index: 0,
            narration: "Rain fell for forty days.",
            visualPrompt: "",
            audio: { path: "/a/s1.mp3", durationMs: 3000 },
            shots: [shot],
        },
    ];
    return p;
}

const CARD: Shot = {
    id: "c1",
    footage: "motion-graphic",
    visualPrompt: "Forty days of rain",
    weight: 1,
    graphicText: "Forty days of rain",
    graphicTemplate: "statement",
};

/** The chips the scene card and "Preview all" show for the open project. */
function chips(): string[] {
    const p = appStore.getState().project!;
    const props = { project: p, busy: new Set<string>(), locked: false, onError: () => undefined };
    const html = [
        renderToStaticMarkup(createElement(SceneCard, { ...props, scene: p.scenes[0]!, onEditor: () => undefined })),
        renderToStaticMarkup(
            createElement(PreviewAll, { ...props, start: 0, onEditor: () => undefined, onClose: () => undefined }),
        ),
    ].join("");
    return [...html.matchAll(/data-status-chip="true">([^<]*)</g)].map((m) => m[1]!);
}

afterEach(() => {
    appStore.setState({ project: undefined });
    closePage();
    vi.restoreAllMocks();
});

describe("the status chips fed by the clip runner", () => {
    it("say a card is not drawn, is being drawn, then could not be drawn", async () => {
        vi.spyOn(console, "warn").mockImplementation(() => undefined);
        fakePage();
        appStore.setState({ project: project(CARD) });
        expect(chips()).toEqual(["Not drawn", "Not drawn"]);

        const seen: string[][] = [];
        const stop = clipDrawStatus.subscribe((s) => {
            if (s.current) seen.push(chips());
        });
        await clipRunner.drawPendingClips();
        stop();
        expect(seen[0]).toEqual(["Drawing…", "Drawing…"]);
        expect(chips()).toEqual(["Could not draw", "Could not draw"]);
    });

    it.each([
        ["a chart with no clip yet", { footage: "chart", visual: undefined }, "To draw"],
        [
            "a chart whose clip shows other words",
            { footage: "chart", visual: { kind: "video", source: "graphic", path: "/v/c.mp4", screenSig: "0:0" } },
            "Not drawn",
        ],
    ])("%s: %s", (_, fields, chip) => {
        fakePage();
        const chart = { kind: "bar", title: "Rain", points: [{ label: "May", value: 40 }] };
        appStore.setState({ project: project({ ...CARD, ...fields, chart } as Shot) });
        expect(chips()).toEqual([chip, chip]);
    });
});
