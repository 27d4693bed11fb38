import { describe, expect, it } from "vitest";

// Frames must be pure functions of their inputs and time: nothing in the drawing code may read the
// clock or an unseeded generator, and it imports only its own kit and the pure layers below it.
const sources = import.meta.glob(["./**/*.ts", "!./**/*.test.ts"], {
    query: "?raw",
    import: "default",
    eager: true,
}) as Record<string, string>;

const BANNED = [
    "Math.random",
    "Date.now",
    "performance.now",
    "new Date",
    "crypto.getRandomValues",
    "crypto.randomUUID",
];

/** The folders of src/ that the drawing code may import besides its own. */
const ALLOWED_FOLDERS = ["project", "tables", "readers"];
/**
 * Packages the drawing code uses: the blur, the bundled font files, and the maps' projections, zoom
 * path, world data and its types.
 */
const ALLOWED_PACKAGES = [
    "stackblur-canvas",
    "@fontsource/",
    "@fontsource-variable/",
    "d3-geo",
    "d3-interpolate",
    "topojson-client",
    "topojson-specification",
    "geojson",
    "world-atlas/",
];

/** Every module a source names in an import or export, static or dynamic. */
function importsOf(text: string): string[] {
    const out: string[] = [];
    for (const m of text.matchAll(/(?:\bfrom|^\s*import|\bimport\s*\()\s*["']([^"']+)["']/gmu)) out.push(m[1]!);
    return out;
}

/** Whether a source of the drawing code may import a module: its own folder, the allowed layers, the packages. */
function allowedImport(source: string, spec: string): boolean {
    if (!spec.startsWith(".")) return ALLOWED_PACKAGES.some((p) => spec === p || spec.startsWith(p));
    // Paths are relative to src/draw/ from here: resolve the import specifier against the source's folder.
    const parts = source.replace(/^\.\//u, "").split("/").slice(0, -1);
    for (const piece of spec.split("/")) {
        if (piece === "..") {
            if (parts.length === 0) parts.push("..");
            else if (parts[parts.length - 1] === "..") parts.push("..");
            else parts.pop();
        } else if (piece !== ".") parts.push(piece);
    }
    if (parts[0] !== "..") return true;
    return parts.length > 2 && parts[1] !== ".." && ALLOWED_FOLDERS.includes(parts[1]!);
}

describe("drawing sources", () => {
    it("are found", () => {
        expect(Object.keys(sources)).toContain("./math/easing.ts");
    });

    it.each(BANNED)("never call %s", (name) => {
        const offenders = Object.entries(sources)
            .filter(([, text]) => text.includes(name))
            .map(([path]) => path);
        expect(offenders).toEqual([]);
    });

    it("import only the drawing code, the project, the tables, the readers and their own packages", () => {
        const offenders = Object.entries(sources)
            .filter(([path]) => !path.startsWith("./testing/"))
            .flatMap(([path, text]) =>
                importsOf(text)
                    .filter((spec) => !allowedImport(path, spec))
                    .map((spec) => `${path} imports ${spec}`),
            );
        expect(offenders).toEqual([]);
    });

    it.each([
        ["./card/cardPlan.ts", "../../project/document", true],
        ["./card/cardPlan.ts", "../backdrops", true],
        ["./backdrops.ts", "../readers/people", true],
        ["./backdrops.ts", "../tables/catalog", true],
        ["./backdrops.ts", "stackblur-canvas", true],
        ["./fonts/faceFiles.ts", "@fontsource/inter/files/inter-latin-500-normal.woff2?url", true],
        ["./card/cardPlan.ts", "../../store/instance", false],
        ["./card/cardPlan.ts", "../../plan/storyMarks", false],
        ["./backdrops.ts", "../bridge/api", false],
        ["./backdrops.ts", "../../outside/x", false],
        ["./backdrops.ts", "react", false],
    ])("%s importing %s is allowed: %s", (source, spec, allowed) => {
        expect(allowedImport(source, spec)).toBe(allowed);
    });
});
