import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { Root } from "./screens/shell/Root";
import { currentView, logError, logLine } from "./bridge/log";
import { inWindow, listen, underAutomation } from "./bridge/native";
import { installTestHooks } from "./draw/testHooks";
import { clipRunner, installClipTestHooks } from "./wiring/drawnClips";
import { installDirectorTestHooks } from "./wiring/director";
import { installAtmospherePass } from "./wiring/atmospheres";
import { installLiveStageTestHooks } from "./wiring/liveStageWiring";
import { installDoodleTestHooks } from "./wiring/doodle";
import { appWindow } from "./bridge/dialogs";
import { appStore } from "./store/instance";
import { isBusy } from "./plan/director/run/runState";
import { holdCloseForSave } from "./store/autosave";
import { startStallCheck } from "./bridge/stall";
import { updater } from "./wiring/updaterInstance";
import { setMissLog } from "./plan/figures/libraryMisses";
import "@fontsource/inter/400.css";
import "@fontsource/inter/500.css";
import "@fontsource/inter/600.css";
import "@fontsource-variable/space-grotesk";
import "./styles/index.css";

/**
 * Calls `go` once the page has drawn what just changed: two animation frames on, the first frame after the change
 * is drawn. A hidden window draws no frames, so there `go` runs at once, and it runs after five seconds whatever.
 */
function afterNextFrame(go: () => void): void {
    if (document.visibilityState !== "visible") return go();
    let done = false;
    const once = () => {
        if (done) return;
        done = true;
        clearTimeout(late);
        go();
    };
    const late = setTimeout(once, 5000);
    requestAnimationFrame(() => requestAnimationFrame(once));
}

installTestHooks(underAutomation());
installClipTestHooks(underAutomation());
installDirectorTestHooks(underAutomation());
installAtmospherePass();
installLiveStageTestHooks(underAutomation());
installDoodleTestHooks(underAutomation());
// Words the drawing libraries did not know go to the native log.
setMissLog((level, text) => logLine(level, text));
// A window under automated control starts without the first-run guide, so that tests reach the screens they
// drive, and never asks the update service on its own.
if (underAutomation()) appStore.setState({ onboardingOpen: false });
else if (inWindow()) updater.start();

if (inWindow()) {
    // Cards whose clip is missing or stale are drawn shortly after the project settles.
    clipRunner.watchForRedraw(
        (onChange) => appStore.subscribe((state, before) => state.project !== before.project && onChange()),
        () => isBusy(appStore.getState().autoRun),
        afterNextFrame,
    );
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
    // Asked to close, the window waits for the open project's last save (at most a few seconds), then goes.
    void holdCloseForSave(
        async (onClose) => {
            listen("window://close-requested", () => {
                void onClose().finally(() => appWindow.destroy().catch(() => undefined));
            });
        },
        appStore.autosave,
        (line) => logLine("error", line),
    );
}
void appStore.getState().refreshLibrary();

createRoot(document.getElementById("root")!).render(
    <StrictMode>
        <Root />
    </StrictMode>,
);
