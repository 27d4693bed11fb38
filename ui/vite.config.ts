import { loadEnv } from "vite";
import { configDefaults, defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { slowdown } from "../scripts/slowdown.mjs";

export default defineConfig(({ mode }) => {
    // The pictures that the native build renders (cmake/assets.cmake): public/ holds the favicons and the
    // look previews, served under their own names; the logo is imported as "@generated/logo.png".
    const env = loadEnv(mode, ".", "LUMARRO_");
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
            // while the rest of the test run keeps every core busy (CI may have two cores). The limit is fixed when
            // the run starts, so it is only a guard against a test that hangs, never a measure of speed: twenty
            // minutes (stretched by the factor of a machine already busy then, scripts/slowdown.mjs) leave room for
            // any load that comes later, and a hang is caught then as well as at two.
            testTimeout: 1_200_000 * slowdown(),
            hookTimeout: 1_200_000 * slowdown(),
            // Benchmarks live beside the native ones in bench/; run them with `npx vitest bench --run`.
            benchmark: { include: ["../bench/**/*.bench.ts"] },
        },
    };
});
