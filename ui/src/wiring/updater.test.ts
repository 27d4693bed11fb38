import { describe, expect, it, vi } from "vitest";
import {
    aboutLines,
    bannerOf,
    CHECK_EVERY_MS,
    createUpdater,
    downloadProgress,
    FIRST_CHECK_MS,
    INITIAL_UPDATE_STATE,
    RUN_BUSY,
    type UpdateInfo,
    type UpdaterDeps,
} from "./updater";
import { patiently } from "../patience.fixture";

function info(extra: Partial<UpdateInfo> = {}): UpdateInfo {
    return {
        currentVersion: "4.5.0",
        latestVersion: "4.6.0",
        available: true,
        mandatory: false,
        downloadUrl: "https://updates.example/lumarro-4.6.0.exe",
        releaseNotes: "<b>Faster</b> renders",
        fileSize: "84 MB",
        autoInstall: true,
        ...extra,
    };
}

function deferred<T>() {
    let resolve!: (v: T) => void;
    let reject!: (e: unknown) => void;
    const promise = new Promise<T>((res, rej) => {
        resolve = res;
        reject = rej;
    });
    return { promise, resolve, reject };
}

/** An updater over fake commands; every call is recorded in `calls`. */
function setup(over: Partial<UpdaterDeps> = {}) {
    const calls: string[] = [];
    const timers: { fn: () => void; ms: number }[] = [];
    let progress: ((p: { downloaded: number; total: number | null }) => void) | undefined;
    const deps: UpdaterDeps = {
        check: async () => {
            calls.push("check");
            return info();
        },
        download: async (url, version) => {
            calls.push(`download ${url} ${version}`);
            return "/tmp/lumarro-4.6.0.exe";
        },
        install: async (path) => {
            calls.push(`install ${path}`);
        },
        onProgress: (fn) => {
            progress = fn;
            return () => {
                calls.push("unlisten");
                progress = undefined;
            };
        },
        save: async () => {
            calls.push("save");
        },
        runBusy: () => false,
        now: () => 1_000,
        setTimer: (fn, ms) => timers.push({ fn, ms }),
        clearTimer: () => undefined,
        log: (line) => calls.push(`log ${line}`),
        ...over,
    };
    const u = createUpdater(deps);
    return { u, calls, timers, emit: (p: { downloaded: number; total: number | null }) => progress?.(p) };
}

describe("update checks and downloads", () => {
    it("checks 10 seconds after start and then every 6 hours", async () => {
        const { u, timers, calls } = setup({ check: async () => (calls.push("check"), info({ available: false })) });
        u.start();
        expect(timers.map((t) => t.ms)).toEqual([FIRST_CHECK_MS]);
        timers[0]!.fn();
        await Promise.resolve();
        expect(calls).toEqual(["check"]);
        expect(timers.map((t) => t.ms)).toEqual([FIRST_CHECK_MS, CHECK_EVERY_MS]);
    });

    it("downloads an available update with progress and removes the listener", async () => {
        const gate = deferred<string>();
        const { u, calls, emit } = setup({ download: () => gate.promise });
        const checking = u.check(false);
        await vi.waitFor(() => expect(u.getState().phase).toBe("downloading"), patiently);
        emit({ downloaded: 3 * 1_048_576, total: null });
        expect(downloadProgress(u.getState().progress)).toEqual({ text: "3.0 MB", bar: 5 });
        emit({ downloaded: 50, total: 200 });
        expect(bannerOf(u.getState())!.status).toBe("Downloading in the background… 25%");
        gate.resolve("/tmp/i.exe");
        await checking;
        expect(u.getState()).toMatchObject({ phase: "ready", installerPath: "/tmp/i.exe" });
        expect(calls).toEqual(["check", "unlisten"]);
    });

    it("does nothing on a manual check while a download runs", async () => {
        const gate = deferred<string>();
        const { u, calls } = setup({ download: () => gate.promise });
        void u.check(false);
        await vi.waitFor(() => expect(u.getState().phase).toBe("downloading"), patiently);
        calls.length = 0;
        await u.check(true);
        expect(calls).toEqual([]);
        expect(u.getState().phase).toBe("downloading");
    });

    it("offers Restart to update at once when the check answers the version already downloaded", async () => {
        const { u, calls } = setup();
        await u.check(false);
        calls.length = 0;
        await u.check(true);
        expect(calls).toEqual(["check"]);
        expect(u.getState()).toMatchObject({ phase: "ready", lastManualCheck: "found" });
        expect(bannerOf(u.getState())!.actions.map((a) => a.label)).toEqual(["Later", "Restart to update"]);
    });

    it("drops an installer of an older version and downloads the newer one", async () => {
        let latest = "4.6.0";
        const { u, calls } = setup({ check: async () => info({ latestVersion: latest }) });
        await u.check(false);
        latest = "4.7.0";
        calls.length = 0;
        await u.check(false);
        expect(calls[0]).toBe("download https://updates.example/lumarro-4.6.0.exe 4.7.0");
    });

    it("offers Download manually and Try again after a failed download, and Try again downloads again", async () => {
        let fail = true;
        const { u, calls } = setup({
            download: async () => {
                if (fail) throw "connection reset";
                return "/tmp/i.exe";
            },
        });
        await u.check(false);
        expect(u.getState()).toMatchObject({ phase: "error", error: "connection reset" });
        expect(calls).toEqual(["check", "log update download failed: connection reset", "unlisten"]);
        const banner = bannerOf(u.getState())!;
        expect(banner.actions.map((a) => a.label)).toEqual(["Download manually", "Try again"]);
        expect(banner.error).toBe("connection reset");
        fail = false;
        await u.download();
        expect(u.getState().phase).toBe("ready");
    });

    it.each([
        [false, undefined, "idle"],
        [true, "failed", "idle"],
    ] as const)("a failed check (manual %s) is logged and records %s", async (manual, result, phase) => {
        const { u, calls } = setup({ check: () => Promise.reject(new Error("offline")) });
        await u.check(manual);
        expect(calls).toEqual(["log update check failed: offline"]);
        expect(u.getState()).toMatchObject({ phase, lastManualCheck: result });
        if (manual) expect(aboutLines(u.getState()).status).toBe("Couldn't reach the update server. Try again later.");
    });
});

describe("installing an update", () => {
    async function ready(over: Partial<UpdaterDeps> = {}) {
        const s = setup(over);
        await s.u.check(false);
        s.calls.length = 0;
        return s;
    }

    it("saves the open project first, then installs", async () => {
        const { u, calls } = await ready();
        await u.install();
        expect(calls).toEqual(["save", "install /tmp/lumarro-4.6.0.exe"]);
        expect(bannerOf(u.getState())!.status).toBe("Closing to install…");
    });

    it("installs nothing when the save fails, and keeps the installer to try again", async () => {
        const { u, calls } = await ready({
            save: () => Promise.reject(new Error("disk full")),
        });
        await u.install();
        expect(calls).toEqual([]);
        expect(u.getState()).toMatchObject({ phase: "ready", installerPath: "/tmp/lumarro-4.6.0.exe" });
        expect(u.getState().error).toContain("disk full");
        expect(bannerOf(u.getState())!.actions.map((a) => a.id)).toContain("restart");
    });

    it("refuses while an automatic run is busy", async () => {
        const { u, calls } = await ready({ runBusy: () => true });
        await u.install();
        expect(calls).toEqual([]);
        expect(u.getState()).toMatchObject({ phase: "ready", error: RUN_BUSY });
    });

    it("goes back to ready with the error when the installer cannot start", async () => {
        const { u } = await ready({ install: () => Promise.reject("installer missing") });
        await u.install();
        expect(u.getState()).toMatchObject({ phase: "ready", error: "installer missing" });
    });
});

describe("the update banner", () => {
    it("shows nothing without an answer or a newer version, and nothing once put off", async () => {
        expect(bannerOf(INITIAL_UPDATE_STATE)).toBeUndefined();
        expect(bannerOf({ ...INITIAL_UPDATE_STATE, info: info({ available: false }) })).toBeUndefined();
        const { u } = setup();
        await u.check(false);
        u.putOff();
        expect(bannerOf(u.getState())).toBeUndefined();
        expect(u.getState().dismissed).toBe("4.6.0");
    });

    it("blocks for a mandatory update that cannot be put off", async () => {
        const { u } = setup({ check: async () => info({ mandatory: true, blockedReason: null }) });
        await u.check(false);
        u.putOff();
        const banner = bannerOf(u.getState())!;
        expect(banner).toMatchObject({ kind: "blocking", text: "Version 4.5.0 can no longer be used." });
        expect(banner.actions.map((a) => a.label)).toEqual(["Restart to update"]);
    });

    it.each([
        [info({ autoInstall: false }), "Download (84 MB)"],
        [info({ autoInstall: false, fileSize: null }), "Download"],
        [info({ available: false, mandatory: true, blockedReason: "Too old." }), "Check again"],
    ])("offers %# the right action", (answer, label) => {
        const banner = bannerOf({ ...INITIAL_UPDATE_STATE, info: answer })!;
        expect(banner.actions.map((a) => a.label)).toEqual([label]);
        expect(banner.notes).toBe(answer.releaseNotes);
    });

    it.each([
        [{ downloaded: 150, total: 100 }, "100%", 100],
        [{ downloaded: 1, total: 3 }, "33%", 33],
        [{ downloaded: 1_572_864, total: null }, "1.5 MB", 5],
    ])("shows download progress %o as %s", (p, text, bar) => {
        expect(downloadProgress(p)).toEqual({ text, bar });
    });
});
