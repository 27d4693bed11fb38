// The scene sheet of a guided sync: what is said in each scene and for how long, so a user can make one picture
// per scene and add them later; three files, lines joined with CR LF.

import { fnv1a } from "../../draw/card/cardInputs";
import { syncTime } from "./syncTime";

export interface SheetScene {
    startMs: number;
    endMs: number;
    text: string;
}

export interface SceneSheet {
    id: string;
    folder: string;
    files: Record<string, string>;
}

/** Six characters naming the scenes' times: FNV-1a over "{start}-{end}|" per scene, base 36, upper case. */
export function sheetId(scenes: readonly SheetScene[]): string {
    const text = scenes.map((s) => `${s.startMs}-${s.endMs}|`).join("");
    return fnv1a(text).toString(36).toUpperCase().padStart(6, "0").slice(0, 6);
}

const csvField = (s: string) => (/[",\r\n]/.test(s) ? `"${s.replace(/"/g, '""')}"` : s);

export function sceneSheet(
    name: string,
    audioLabel: string,
    scenes: readonly SheetScene[],
    aspectRatio: string,
): SceneSheet {
    const title = name.trim() || "My video";
    const id = sheetId(scenes);
    const n = scenes.length;
    const width = Math.max(2, String(n).length);
    const num = (i: number) => String(i + 1).padStart(width, "0");
    const shape = aspectRatio === "9:16" ? "vertical 9:16 (1080 × 1920)" : "landscape 16:9 (1920 × 1080)";
    const secs = (s: SheetScene) => ((s.endMs - s.startMs) / 1000).toFixed(1);
    const txt = [
        `${title} — scene sheet ${id}`,
        `Audio: ${audioLabel}`,
        `${n} scenes · make one picture or clip for each · ${shape}`,
        "",
        "Name each picture with its scene number — 01.jpg, 02.png, 03.mp4… — and put them all in the images folder.",
        "",
        ...scenes.flatMap((s, i) => [
            `${num(i)} | ${syncTime(s.startMs)} – ${syncTime(s.endMs)} | ${secs(s)} s`,
            `   "${s.text}"`,
            "",
        ]),
    ];
    const csv = [
        "Scene,Start,End,Seconds,Picture,Narration",
        ...scenes.map((s, i) =>
            [num(i), syncTime(s.startMs), syncTime(s.endMs), secs(s), `${num(i)}.jpg`, csvField(s.text)].join(","),
        ),
    ];
    const readme = [
        `${title} — how to finish this video`,
        "",
        `1. Open scene_sheet.txt (or scene_sheet.csv in Excel or Google Sheets). It has ${n} scenes.`,
        `2. Make one picture or short clip for each scene, ${shape}. The sheet shows what is said in each one and how long it is on screen.`,
        `3. Name each file with its scene number: ${num(0)}.jpg, ${num(1)}.jpg… Any picture or video type works (jpg, png, webp, mp4, mov…).`,
        "4. Put them all in the images folder.",
        "5. In Lumarro, open SceneSync, find this video and choose Add pictures, then pick the images folder.",
        "",
        `Sheet ${id}. If you change the scenes in Lumarro, export a new sheet — the numbers may move.`,
    ];
    return {
        id,
        folder: `${title} scenes`,
        files: {
            "scene_sheet.txt": txt.join("\r\n"),
            "scene_sheet.csv": csv.join("\r\n"),
            "README.txt": readme.join("\r\n"),
        },
    };
}
