// Drawing goldens and canvas tests: *.golden.test.ts and *.browser.test.ts files run in headless Chromium (Debian's `chromium`,
// never a downloaded browser) through Vitest browser mode. See the README's test section.
import { existsSync } from "node:fs";
import { defineConfig } from "vitest/config";
import { playwright } from "@vitest/browser-playwright";
import { patience, slowdown } from "../scripts/slowdown.mjs";

const chromium =
    process.env.LUMARRO_CHROMIUM ?? ["/usr/bin/chromium", "/usr/lib/chromium/chromium"].find((p) => existsSync(p));
if (!chromium)
    throw new Error("drawing goldens need Debian's chromium (scripts/setup installs it) or LUMARRO_CHROMIUM");

// Test time limits are hang guards, stretched by the factor of a machine busy when the run starts
// (scripts/slowdown.mjs).

export default defineConfig({
    // Failing goldens leave their actual and difference pictures in build/test-logs/goldens/.
    server: { fs: { allow: [".", "../build"] } },
    // Screens rendered in a test need React's client renderer: optimised from the start, so that finding it later
    // does not reload a test under way.
    optimizeDeps: { include: ["react", "react-dom/client"] },
    test: {
        provide: { updateGoldens: process.env.LUMARRO_UPDATE_GOLDENS === "1" },
        include: ["src/**/*.golden.test.ts", "src/**/*.browser.test.ts"],
        // Hang guards: the slowest browser tests draw clips for a minute or two while the rest of the test run keeps
        // every core busy. Fixed when the run starts, half an hour leaves room for any load that comes later.
        testTimeout: 1_800_000 * slowdown(),
        hookTimeout: 1_800_000 * slowdown(),
        browser: {
            enabled: true,
            // Starting Chromium and its page takes long on a busy machine.
            connectTimeout: patience(60_000),
            headless: true,
            screenshotFailures: false,
            provider: playwright({
                launchOptions: {
                    executablePath: chromium,
                    // Software rendering, sRGB and one device pixel per CSS pixel: pixels then match from run to run.
                    args: [
                        "--disable-gpu",
                        "--force-color-profile=srgb",
                        "--force-device-scale-factor=1",
                        "--font-render-hinting=none",
                        "--disable-lcd-text",
                    ],
                },
                contextOptions: { deviceScaleFactor: 1, viewport: { width: 1280, height: 800 } },
            }),
            instances: [{ browser: "chromium" }],
        },
    },
});
