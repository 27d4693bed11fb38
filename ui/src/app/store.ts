// The first screen's state: what the native side says about the application.

import { createStore } from "zustand/vanilla";
import { appInfo, inWindow, type AppInfo } from "../bridge/api";

export interface AppState {
  info: AppInfo | null;
  error: string | null;
  theme: "light" | "dark";
  load(): Promise<void>;
  setTheme(theme: "light" | "dark"): void;
}

export const THEME_KEY = "lumarro:theme";

export function createAppStore(fetchInfo: () => Promise<AppInfo> = appInfo, available: () => boolean = inWindow) {
  return createStore<AppState>((set) => ({
    info: null,
    error: null,
    theme:
      typeof document !== "undefined" && document.documentElement.classList.contains("dark") ? "dark" : "light",
    async load() {
      if (!available()) {
        set({ error: "Lumarro's window is not available." });
        return;
      }
      try {
        set({ info: await fetchInfo(), error: null });
      } catch (e) {
        set({ error: String(e) });
      }
    },
    setTheme(theme) {
      set({ theme });
      if (typeof document !== "undefined") document.documentElement.classList.toggle("dark", theme === "dark");
      try {
        localStorage.setItem(THEME_KEY, theme);
      } catch {
        // Local storage may be unavailable; the theme then lasts for this run only.
      }
    },
  }));
}

export const appStore = createAppStore();
