// Lint rules for the interface: the TypeScript and React-hooks checks that
// catch real faults, and the direction of imports between the folders of src/
// (the layers written down in docs/architecture.md). Each folder may import
// its own files and the folders its layer may use, never one above it; tests,
// fixtures and test helpers may import any folder.
import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";

/** The layers from the bottom up: the folders of each, and which other folders they may use. */
export const LAYERS = [
    { folders: ["tables"], mayUse: [] },
    { folders: ["project"], mayUse: ["tables"] },
    { folders: ["readers"], mayUse: ["tables", "project"] },
    { folders: ["draw"], mayUse: ["tables", "project", "readers"] },
    {
        folders: ["plan", "timeline", "render", "script", "sound"],
        mayUse: ["tables", "project", "readers", "draw", "plan", "timeline", "render", "script", "sound"],
    },
    { folders: ["bridge"], mayUse: ["tables", "project"] },
    {
        folders: ["store"],
        mayUse: ["tables", "project", "readers", "draw", "plan", "timeline", "render", "script", "sound", "bridge"],
    },
    {
        folders: ["wiring"],
        mayUse: [
            "tables",
            "project",
            "readers",
            "draw",
            "plan",
            "timeline",
            "render",
            "script",
            "sound",
            "bridge",
            "store",
        ],
    },
    {
        folders: ["screens"],
        mayUse: [
            "tables",
            "project",
            "readers",
            "draw",
            "plan",
            "timeline",
            "render",
            "script",
            "sound",
            "bridge",
            "store",
            "wiring",
        ],
    },
];

const FOLDERS = LAYERS.flatMap((l) => l.folders);
const TEST_FILES = ["**/*.test.ts", "**/*.fixture.ts", "src/draw/testing/**"];

/** One block per folder: importing a folder its layer may not use is an error that names the rule. */
const layerRules = LAYERS.flatMap((layer) =>
    layer.folders.map((folder) => {
        const banned = FOLDERS.filter((f) => f !== folder && !layer.mayUse.includes(f));
        return {
            files: [`src/${folder}/**/*.{ts,tsx}`],
            ignores: TEST_FILES,
            rules: {
                "no-restricted-imports": [
                    "error",
                    {
                        patterns: banned.map((name) => ({
                            group: [`**/${name}`, `**/${name}/**`],
                            message: `${folder}/ may not import ${name}/ (the layers of the interface: docs/architecture.md).`,
                        })),
                    },
                ],
            },
        };
    }),
);

export default tseslint.config(
    { ignores: ["dist/**", "node_modules/**", "scripts/**/*.mjs"] },
    js.configs.recommended,
    ...tseslint.configs.recommended,
    {
        files: ["**/*.{ts,tsx}"],
        languageOptions: { globals: { ...globals.browser, ...globals.node } },
        plugins: { "react-hooks": reactHooks },
        rules: {
            "react-hooks/rules-of-hooks": "error",
            "react-hooks/exhaustive-deps": "error",
            "@typescript-eslint/no-unused-vars": [
                "error",
                { argsIgnorePattern: "^_", varsIgnorePattern: "^_", ignoreRestSiblings: true },
            ],
        },
    },
    ...layerRules,
);
