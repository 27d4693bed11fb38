// The parts of the frame a board leaves free: the presenter's side or bottom, and the caption band.
import type { Project, Scene } from "../../../project/document";
import type { EdgeShare } from "../layout";

/** The area the scene's host takes: the bottom in tall frames or when centred, else a side. */
export function hostArea(
    project: Pick<Project, "aspectRatio" | "host">,
    scene: Pick<Scene, "host">,
): EdgeShare | undefined {
    if (scene.host?.on !== true) return undefined;
    const place = scene.host.place ?? project.host?.place ?? "left";
    if (place === "corner" || place === "full") return undefined;
    if (project.aspectRatio === "9:16") return { edge: "bottom", share: 0.36 };
    if (place === "center") return { edge: "bottom", share: 0.42 };
    return { edge: place === "right" ? "right" : "left", share: 0.3 };
}

/** The band burned-in captions take at the top or bottom, when they are on and a board leaves room for them. */
export function captionBand(project: Pick<Project, "aspectRatio" | "caption">): EdgeShare | undefined {
    const c = project.caption;
    if (!c?.enabled || (c.position !== "top" && c.position !== "bottom")) return undefined;
    // Captions laid over graphics, or left off them, need no room of their own.
    if (c.overGraphics === "show" || c.overGraphics === "graphics") return undefined;
    const [w, h] = project.aspectRatio === "9:16" ? [1080, 1920] : [1920, 1080];
    const size = c.size;
    const lines =
        c.wordsPerCaption > 0
            ? Math.min(3, Math.max(1, Math.ceil((c.wordsPerCaption * 6 * 0.55 * size) / (w - 80))))
            : 2;
    const margin = c.position === "top" ? 60 : 90;
    return { edge: c.position, share: Math.min(0.32, (margin + size * 1.2 * lines + 0.02 * h) / h) };
}
