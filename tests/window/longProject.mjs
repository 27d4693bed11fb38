// A long voiced project as the real window's tests and benchmarks open it: n scenes of about 8 s, each with its timed
// words and one picture shot, the pictures (ten shared between the scenes) and the take made by ffmpeg in `media` (the
// project's own media folder, which the page may read: harness.projectMedia).
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

export function longProject(id, n, media) {
  fs.mkdirSync(media, { recursive: true });
  const pictures = Array.from({ length: 10 }, (_, i) => path.join(media, `p${i}.jpg`));
  pictures.forEach((p, i) =>
    execFileSync("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080", "-vf", `hue=h=${i * 36}`,
      "-frames:v", "1", p]));
  const take = path.join(media, "take.wav");
  execFileSync("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=24000:cl=mono", "-t", "8", take]);
  const scenes = Array.from({ length: n }, (_, i) => {
    const narration = `Scene ${i + 1} tells how the harbour woke before dawn as the boats slipped out past the light.`;
    const words = narration.split(" ").map((word, k) => ({ word, startMs: k * 450, endMs: k * 450 + 400 }));
    return {
      id: `scene_${i + 1}`, index: i, narration, visualPrompt: "a harbour at dawn",
      audio: { path: take, durationMs: 8000 }, words,
      shots: [{
        id: `shot_${i + 1}`, footage: "ai-image", visualPrompt: "a harbour at dawn", weight: 1,
        visual: { kind: "image", source: "ai", path: pictures[i % pictures.length] },
      }],
    };
  });
  return {
    id, title: `${n} scenes`, schemaVersion: 1, aspectRatio: "16:9", fps: 30,
    sourceMode: "ai-image", script: scenes.map((s) => s.narration).join(" "), scenes,
  };
}
