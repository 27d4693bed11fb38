import { useEffect } from "react";
import { useStore } from "zustand";
import logoUrl from "@generated/logo.png";
import { appStore } from "./store";

export function App() {
  const info = useStore(appStore, (s) => s.info);
  const error = useStore(appStore, (s) => s.error);
  const theme = useStore(appStore, (s) => s.theme);
  const setTheme = useStore(appStore, (s) => s.setTheme);

  useEffect(() => {
    void appStore.getState().load();
  }, []);

  return (
    <main className="flex h-full items-center justify-center">
      <section className="stagger flex flex-col items-center gap-4 rounded-2xl bg-surface px-16 py-12 shadow-[var(--shadow-elevated)]">
        <img id="logo" src={logoUrl} alt="" className="h-20 w-20" draggable={false} />
        <h1 id="product" className="font-display accent-gradient bg-clip-text text-5xl font-semibold text-transparent">
          {info?.name ?? "Lumarro"}
        </h1>
        <p id="version" className="text-muted" data-ready={info ? "yes" : "no"}>
          {info ? `Version ${info.version}` : error ?? "Starting…"}
        </p>
        <button
          id="theme"
          className="rounded-lg border border-border bg-surface-2 px-4 py-1.5 text-sm hover:bg-border"
          onClick={() => setTheme(theme === "dark" ? "light" : "dark")}
        >
          {theme === "dark" ? "Light theme" : "Dark theme"}
        </button>
      </section>
    </main>
  );
}
