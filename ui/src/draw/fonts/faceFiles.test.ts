import { describe, expect, it } from "vitest";
import { FACE_FILES, ITALIC_FACE_FILES, SUBSET_RANGES, type Subset } from "./faceFiles";

// The characters of each subset as every fontsource package declares them.
const PACKAGE_RANGES = import.meta.glob("/node_modules/@fontsource*/*/unicode.json", {
    import: "default",
    eager: true,
}) as Record<string, Record<string, string>>;

const filesOf = (table: typeof FACE_FILES, style: string) =>
    Object.entries(table).flatMap(([family, weights]) =>
        Object.entries(weights).flatMap(([weight, subsets]) =>
            (Object.entries(subsets) as [Subset, string][]).map(([subset, url]) => ({
                family,
                weight,
                style,
                subset,
                url,
            })),
        ),
    );
const FILES = [...filesOf(FACE_FILES, "normal"), ...filesOf(ITALIC_FACE_FILES, "italic")];

describe("bundled face files", () => {
    it.each(FILES)("$family $weight $style $subset is that subset's file, registered for its characters", (file) => {
        const pkg = /\/node_modules\/(@fontsource(?:-variable)?\/[^/]+)\/files\/([^/]+)$/.exec(file.url);
        expect(pkg, file.url).not.toBeNull();
        const [, name, fileName] = pkg!;
        expect(fileName).toMatch(new RegExp(`-${file.subset}-(?:${file.weight}|wght)-${file.style}\\.woff2$`));
        const ranges = PACKAGE_RANGES[`/node_modules/${name}/unicode.json`];
        expect(ranges, name).toBeDefined();
        expect(SUBSET_RANGES[file.subset]).toBe(ranges![file.subset]);
    });
});
