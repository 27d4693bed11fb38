import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./app/App";
import { currentView, logError } from "./bridge/log";
import { inWindow } from "./bridge/native";
import { startStallCheck } from "./bridge/stall";
import "@fontsource/inter/400.css";
import "@fontsource/inter/500.css";
import "@fontsource/inter/600.css";
import "@fontsource-variable/space-grotesk";
import "./styles/index.css";

if (inWindow()) {
  window.addEventListener("error", (e) => {
    const what = e.error instanceof Error ? (e.error.stack ?? e.error.message) : e.message;
    logError(`uncaught: ${what} (${e.filename}:${e.lineno})`);
  });
  window.addEventListener("unhandledrejection", (e) => {
    const r = e.reason;
    logError(`unhandled rejection: ${r instanceof Error ? (r.stack ?? r.message) : String(r)}`);
  });
  startStallCheck({
    now: () => performance.now(),
    visible: () => document.visibilityState === "visible",
    onVisibilityChange: (fn) => {
      document.addEventListener("visibilitychange", fn);
      return () => document.removeEventListener("visibilitychange", fn);
    },
    every: (fn, ms) => setInterval(fn, ms),
    stop: (h) => clearInterval(h as ReturnType<typeof setInterval>),
    report: logError,
    view: currentView,
  });
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
