// Drawing goldens and canvas tests: *.golden.test.ts and *.browser.test.ts files run in headless Chromium (Debian's `chromium`,
// never a downloaded browser) through Vitest browser mode. See the README's test section.
import { existsSync } from "node:fs";
import { defineConfig } from "vitest/config";
import { playwright } from "@vitest/browser-playwright";

const chromium =
    process.env.LUMARRO_CHROMIUM ?? ["/usr/bin/chromium", "/usr/lib/chromium/chromium"].find((p) => existsSync(p));
if (!chromium)
    throw new Error("drawing goldens need Debian's chromium (scripts/setup installs it) or LUMARRO_CHROMIUM");

export default defineConfig({
    // Failing goldens leave their actual and difference pictures in build/test-logs/goldens/.
    server: { fs: { allow: [".", "../build"] } },
    test: {
        provide: { updateGoldens: process.env.LUMARRO_UPDATE_GOLDENS === "1" },
        include: ["src/**/*.golden.test.ts", "src/**/*.browser.test.ts"],
        testTimeout: 120000,
        browser: {
            enabled: true,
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
