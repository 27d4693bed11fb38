// The updater: checks the update service on a schedule or on request, downloads the installer in the background,
// and installs it on request after the open project was saved. Pure: commands, timers, clock, the save and the
// automatic run's state are handed in, so that every path runs in tests without a window.

export interface UpdateInfo {
    currentVersion: string;
    latestVersion: string;
    available: boolean;
    mandatory: boolean;
    blockedReason?: string | null;
    downloadUrl?: string | null;
    releaseNotes?: string | null;
    fileSize?: string | null;
    autoInstall: boolean;
}

export type UpdatePhase = "idle" | "checking" | "downloading" | "ready" | "installing" | "error";

export interface UpdateProgressState {
    downloaded: number;
    total: number | null;
}

export interface UpdateState {
    info: UpdateInfo | undefined;
    phase: UpdatePhase;
    progress: UpdateProgressState;
    installerPath: string | undefined;
    /** The version the waiting installer installs. */
    installerVersion: string | undefined;
    error: string | undefined;
    dismissed: string | undefined;
    lastManualCheck: "found" | "up-to-date" | "failed" | undefined;
    checkedAt: number | undefined;
}

export interface UpdaterDeps {
    check(): Promise<UpdateInfo>;
    download(url: string, version: string): Promise<string>;
    install(path: string): Promise<unknown>;
    /** Listens to the download's progress events; answers the function that stops listening. */
    onProgress(fn: (p: { downloaded: number; total: number | null }) => void): () => void;
    /** Saves the open project now; rejects with the save's error when it could not be written. */
    save(): Promise<unknown>;
    /** Whether an automatic run is working on the open project. */
    runBusy(): boolean;
    now(): number;
    setTimer(fn: () => void, ms: number): unknown;
    clearTimer(handle: unknown): void;
    log(line: string): void;
}

export const FIRST_CHECK_MS = 10_000;
export const CHECK_EVERY_MS = 6 * 60 * 60 * 1000;
export const RUN_BUSY = "The AI Director is still working on your project. Update once it has finished.";

export const INITIAL_UPDATE_STATE: UpdateState = {
    info: undefined,
    phase: "idle",
    progress: { downloaded: 0, total: null },
    installerPath: undefined,
    installerVersion: undefined,
    error: undefined,
    dismissed: undefined,
    lastManualCheck: undefined,
    checkedAt: undefined,
};

function errorText(e: unknown): string {
    return e instanceof Error ? e.message : String(e);
}

export interface Updater {
    getState(): UpdateState;
    subscribe(fn: () => void): () => void;
    /** Starts the schedule: a first check after 10 seconds, then one every 6 hours. Answers the stop function. */
    start(): () => void;
    check(manual: boolean): Promise<void>;
    download(): Promise<void>;
    install(): Promise<void>;
    putOff(): void;
}

export function createUpdater(deps: UpdaterDeps): Updater {
    let state: UpdateState = INITIAL_UPDATE_STATE;
    const listeners = new Set<() => void>();
    const set = (patch: Partial<UpdateState>) => {
        state = { ...state, ...patch };
        for (const fn of listeners) fn();
    };
    const busy = () => state.phase === "checking" || state.phase === "downloading" || state.phase === "installing";

    const updater: Updater = {
        getState: () => state,
        subscribe: (fn) => {
            listeners.add(fn);
            return () => listeners.delete(fn);
        },

        start: () => {
            let handle: unknown = null;
            let stopped = false;
            const plan = (ms: number) => {
                handle = deps.setTimer(() => {
                    if (stopped) return;
                    void updater.check(false);
                    plan(CHECK_EVERY_MS);
                }, ms);
            };
            plan(FIRST_CHECK_MS);
            return () => {
                stopped = true;
                if (handle !== null) deps.clearTimer(handle);
            };
        },

        check: async (manual) => {
            if (busy()) return;
            set({
                phase: "checking",
                ...(manual ? { lastManualCheck: undefined, dismissed: undefined } : {}),
            });
            let info: UpdateInfo;
            try {
                info = await deps.check();
            } catch (e) {
                const error = errorText(e);
                deps.log(`update check failed: ${error}`);
                set({
                    phase: state.installerPath ? "ready" : "idle",
                    ...(manual ? { lastManualCheck: "failed" } : {}),
                });
                return;
            }
            const keep = state.installerPath !== undefined && state.installerVersion === info.latestVersion;
            set({
                info,
                checkedAt: deps.now(),
                error: undefined,
                phase: keep ? "ready" : "idle",
                ...(keep ? {} : { installerPath: undefined, installerVersion: undefined }),
                ...(manual ? { lastManualCheck: info.available || info.mandatory ? "found" : "up-to-date" } : {}),
            });
            if (info.available && info.autoInstall && !keep) await updater.download();
        },

        download: async () => {
            const info = state.info;
            if (!info || !info.downloadUrl || !info.latestVersion || !info.autoInstall) return;
            if (state.phase === "downloading" || state.phase === "installing") return;
            set({ phase: "downloading", progress: { downloaded: 0, total: null }, error: undefined });
            const stop = deps.onProgress((p) => set({ progress: { downloaded: p.downloaded, total: p.total } }));
            try {
                const path = await deps.download(info.downloadUrl, info.latestVersion);
                set({ phase: "ready", installerPath: path, installerVersion: info.latestVersion });
            } catch (e) {
                const error = errorText(e);
                deps.log(`update download failed: ${error}`);
                set({ phase: "error", error });
            } finally {
                stop();
            }
        },

        install: async () => {
            const path = state.installerPath;
            if (!path || busy()) return;
            if (deps.runBusy()) {
                set({ error: RUN_BUSY });
                return;
            }
            set({ phase: "installing", error: undefined });
            // The installer closes the application: an edit that could not be written would be lost with it.
            try {
                await deps.save();
            } catch (e) {
                set({
                    phase: "ready",
                    error: `Your work could not be saved, so nothing was installed: ${errorText(e)}`,
                });
                return;
            }
            try {
                await deps.install(path);
            } catch (e) {
                set({ phase: "ready", error: errorText(e) });
            }
        },

        putOff: () => {
            if (!state.info || state.info.mandatory) return;
            set({ dismissed: state.info.latestVersion });
        },
    };
    return updater;
}

// ---- What the banner shows ----

export interface BannerAction {
    id: "later" | "restart" | "manual" | "retry" | "open-download" | "check";
    label: string;
}

export interface Banner {
    kind: "blocking" | "corner";
    title: string;
    text: string;
    /** The line over the actions (ready, installing, downloading, or the manual download offer). */
    status?: string;
    /** Percentage for the download bar while downloading. */
    bar?: number;
    actions: BannerAction[];
    error?: string;
    notes?: string;
}

const MB = 1_048_576;

/** "37%" or "12.3 MB" for a download in progress, and the bar's percentage (5 while the size is unknown). */
export function downloadProgress(p: UpdateProgressState): { text: string; bar: number } {
    if (p.total !== null && p.total > 0) {
        const pct = Math.min(100, Math.round((p.downloaded / p.total) * 100));
        return { text: `${pct}%`, bar: pct };
    }
    return { text: `${(p.downloaded / MB).toFixed(1)} MB`, bar: 5 };
}

export function bannerOf(s: UpdateState): Banner | undefined {
    const info = s.info;
    if (!info || (!info.available && !info.mandatory)) return undefined;
    const blocking = info.mandatory;
    if (!blocking && s.dismissed === info.latestVersion) return undefined;
    const actions: BannerAction[] = [];
    let status: string | undefined;
    let bar: number | undefined;
    if (!info.available) {
        actions.push({ id: "check", label: "Check again" });
    } else if (info.autoInstall) {
        if (s.installerPath && (s.phase === "ready" || s.phase === "installing")) {
            status =
                s.phase === "installing"
                    ? "Closing to install…"
                    : "Ready to install. The app closes, updates and opens again — your work is saved first.";
            if (!blocking) actions.push({ id: "later", label: "Later" });
            actions.push({ id: "restart", label: "Restart to update" });
        } else if (s.phase === "error") {
            if (info.downloadUrl) actions.push({ id: "manual", label: "Download manually" });
            actions.push({ id: "retry", label: "Try again" });
        } else if (s.phase === "downloading") {
            const d = downloadProgress(s.progress);
            status = `Downloading in the background… ${d.text}`;
            bar = d.bar;
        }
    } else {
        status = "Download the new version and install it over this one. Your projects are kept.";
        actions.push({ id: "open-download", label: info.fileSize ? `Download (${info.fileSize})` : "Download" });
    }
    return {
        kind: blocking ? "blocking" : "corner",
        title: blocking ? "Please update Lumarro" : `Lumarro ${info.latestVersion} is available`,
        text: blocking
            ? info.blockedReason || `Version ${info.currentVersion} can no longer be used.`
            : `You have ${info.currentVersion}.`,
        status,
        bar,
        actions,
        error: s.error,
        notes: info.releaseNotes ?? undefined,
    };
}

/** The About section's "Latest version" and status line. */
export function aboutLines(s: UpdateState): { latest: string; status: string } {
    const info = s.info;
    const latest = info?.available
        ? `${info.latestVersion} available`
        : info && s.checkedAt !== undefined
          ? "Up to date"
          : "Not checked yet";
    let status = "New versions are checked for when the app opens and every few hours.";
    if (s.phase === "checking") status = "Checking…";
    else if (s.lastManualCheck === "failed") status = "Couldn't reach the update server. Try again later.";
    else if (info?.available) status = `See the notice in the corner to get ${info.latestVersion}.`;
    return { latest, status };
}
