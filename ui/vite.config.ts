import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

export default defineConfig({
  plugins: [react(), tailwindcss()],
  clearScreen: false,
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
    // Benchmarks live beside the native ones in bench/; run them with `npx vitest bench --run`.
    benchmark: { include: ["../bench/**/*.bench.ts"] },
  },
});
