import { ESLint } from "eslint";
import { beforeAll, describe, expect, it } from "vitest";

// The direction of imports between the folders of src/, as ESLint holds it: a file of each folder is linted with
// an import of a folder its layer may use and of one it may not.

const ui = decodeURIComponent(new URL("..", import.meta.url).pathname);
const eslint = new ESLint({ cwd: ui });

// The production modules of src/ (the logic layer's folders may import each other: no loops among them). Loops of
// type imports alone are fine: they vanish from the built code, and the store's slices name the whole state's type.
const modules = import.meta.glob(["./**/*.{ts,tsx}", "!./**/*.test.ts", "!./**/*.fixture.ts"], {
    query: "?raw",
    import: "default",
    eager: true,
}) as Record<string, string>;

/** The imports ESLint refuses in a file of src/ (each import is written on a line of its own and used on the next). */
async function refused(file: string, imports: readonly string[]): Promise<string[]> {
    const code = imports.map((spec, i) => `import * as m${i} from "${spec}";\nexport { m${i} };`).join("\n");
    const [result] = await eslint.lintText(code + "\n", { filePath: `${ui}src/${file}` });
    return result!.messages.filter((m) => m.ruleId === "no-restricted-imports").map((m) => imports[(m.line - 1) / 2]!);
}

describe("the interface's layers", () => {
    // The first lint loads the TypeScript parser, which takes long on a busy machine.
    beforeAll(() => eslint.lintText("\n", { filePath: `${ui}src/tables/probe.ts` }));

    it.each([
        // folder, an import its layer may use, an import from above it
        ["tables/probe.ts", "./ids", "../project/document"],
        ["project/probe.ts", "../tables/ids", "../readers/people"],
        ["readers/probe.ts", "../project/document", "../plan/storyMarks"],
        ["draw/card/probe.ts", "../../readers/people", "../../plan/storyMarks"],
        ["draw/probe.ts", "../tables/catalog", "../render/assemble"],
        ["plan/probe.ts", "../draw/backdrops", "../store/instance"],
        ["timeline/probe.ts", "../plan/editorCuts", "../store/appStore"],
        ["render/probe.ts", "../timeline/captionsAndCuts", "../bridge/api"],
        ["script/probe.ts", "../readers/genre", "../screens/script/ScriptBox"],
        ["sound/probe.ts", "../timeline/captionsAndCuts", "../bridge/api"],
        ["bridge/probe.ts", "../project/document", "../render/request"],
        ["store/slices/probe.ts", "../../bridge/api", "../../wiring/updaterInstance"],
        ["store/probe.ts", "../script/split", "../screens/shell/Root"],
        ["wiring/probe.ts", "../store/instance", "../screens/timeline/previewModel"],
    ])("%s may import %s, not %s", async (file, allowed, upward) => {
        expect(await refused(file, [allowed, upward])).toEqual([upward]);
    });

    it("lets screens import every layer", async () => {
        expect(
            await refused("screens/shell/probe.tsx", ["../../wiring/updaterInstance", "../../store/instance"]),
        ).toEqual([]);
    });

    it("lets tests and their helpers import any folder", async () => {
        expect(await refused("draw/probe.test.ts", ["../store/instance"])).toEqual([]);
        expect(await refused("draw/testing/probe.ts", ["../../store/instance"])).toEqual([]);
    });

    it("places every folder of src/ in a layer", async () => {
        const folders = [...new Set(Object.keys(modules).map((k) => k.split("/")))]
            .filter((parts) => parts.length > 2)
            .map((parts) => parts[1]!);
        const unplaced: string[] = [];
        for (const folder of new Set(folders)) {
            const config = (await eslint.calculateConfigForFile(`${ui}src/${folder}/probe.ts`)) as {
                rules?: Record<string, unknown>;
            };
            if (!config.rules?.["no-restricted-imports"]) unplaced.push(folder);
        }
        expect(unplaced).toEqual([]);
    });
});

/** The module a relative import names, as a key of `modules`; undefined for packages and other files. */
function resolveImport(from: string, spec: string): string | undefined {
    if (!spec.startsWith(".")) return undefined;
    const parts = from.split("/").slice(0, -1);
    for (const piece of spec.split("/")) {
        if (piece === "..") parts.pop();
        else if (piece !== ".") parts.push(piece);
    }
    const key = parts.join("/");
    return [key, `${key}.ts`, `${key}.tsx`].find((k) => k in modules);
}

describe("module imports", () => {
    it("never form a loop", () => {
        const edges = new Map<string, string[]>();
        for (const [file, text] of Object.entries(modules)) {
            const specs = [...text.matchAll(/^(?:import|export)(?!\s+type\b)[^;]*?["']([^"']+)["'];/gmsu)].map(
                (m) => m[1]!,
            );
            edges.set(
                file,
                specs.map((s) => resolveImport(file, s)).filter((m): m is string => m !== undefined),
            );
        }
        const loops: string[] = [];
        const state = new Map<string, "open" | "done">();
        const visit = (file: string, trail: string[]) => {
            state.set(file, "open");
            for (const next of edges.get(file) ?? []) {
                if (state.get(next) === "open") loops.push([...trail.slice(trail.indexOf(next)), next].join(" → "));
                else if (!state.has(next)) visit(next, [...trail, next]);
            }
            state.set(file, "done");
        };
        for (const file of edges.keys()) if (!state.has(file)) visit(file, [file]);
        expect(loops).toEqual([]);
    });
});
