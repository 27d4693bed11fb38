import { loadEnv } from "vite";
import { configDefaults, defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

export default defineConfig(({ mode }) => {
    // The pictures that the native build renders (cmake/assets.cmake): public/ holds the favicons and the
    // look previews, served under their own names; the logo is imported as "@generated/logo.png".
    const env = loadEnv(mode, ".", "LUMARRO_");
    // Test time limits are hang guards, stretched on a busy machine by LUMARRO_TEST_SLOWDOWN (scripts/slowdown.sh).
    const slowdown = Math.max(1, Number(env.LUMARRO_TEST_SLOWDOWN) || 1);
    const assets = env.LUMARRO_ASSETS ?? decodeURIComponent(new URL("../build/assets", import.meta.url).pathname);
    return {
        plugins: [react(), tailwindcss()],
        clearScreen: false,
        publicDir: `${assets}/public`,
        resolve: { alias: { "@generated": assets } },
        server: { host: "127.0.0.1", port: 1420, strictPort: true },
        build: {
            target: "es2022",
            assetsDir: "assets",
            // The window serves every file from memory; a single preload polyfill
            // would be an inline script outside the page's script policy.
            modulePreload: { polyfill: false },
            chunkSizeWarningLimit: 4096,
        },
        test: {
            environment: "node",
            include: ["src/**/*.test.ts"],
            // Drawing goldens and canvas tests need a browser: vitest.browser.config.ts runs them.
            exclude: [...configDefaults.exclude, "src/**/*.golden.test.ts", "src/**/*.browser.test.ts"],
            // A test that renders through the native command or loads a module graph takes up to half a minute
            // while the rest of the test run keeps every core busy (CI may have two cores): the limit is for a test
            // that hangs, several times the slowest test's time there, never a measure of speed.
            testTimeout: 180000 * slowdown,
            hookTimeout: 180000 * slowdown,
            // Benchmarks live beside the native ones in bench/; run them with `npx vitest bench --run`.
            benchmark: { include: ["../bench/**/*.bench.ts"] },
        },
    };
});
