// Lint rules for the interface: the TypeScript and React-hooks checks that
// catch real faults, and the direction of imports between the folders. The
// project document and the drawing code stay free of the store and the
// bridge (they are pure and run in tests and benchmarks without a window);
// the tables never import the project document.
import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";

const upward = (names) =>
    names.map((name) => ({ group: [`**/${name}`, `**/${name}/*`], message: `this folder may not import ${name}/` }));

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
    {
        files: ["src/project/**/*.ts", "src/draw/**/*.ts"],
        ignores: ["**/*.test.ts"],
        rules: { "no-restricted-imports": ["error", { patterns: upward(["store", "bridge", "screens"]) }] },
    },
    {
        files: ["src/tables/**/*.ts"],
        ignores: ["**/*.test.ts"],
        rules: { "no-restricted-imports": ["error", { patterns: upward(["project"]) }] },
    },
);
