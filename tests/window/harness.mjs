// What every real-window test file shares: scratch folders for the
// application's data, state and temporary files, the WebDriver session
// starter, named checks with a summary line, screenshots, and helpers that
// call the native side from inside the page.
//
//   const w = await startWindowRun({ env: { LUMARRO_ENDPOINTS: "..." } });
//   const s = await w.newSession();
//   await w.check("something works", async () => { ... });
//   await w.finish();   // prints "N passed, N failed" and exits
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { FAMILIES } from "./fakes/families.mjs";
import { hangGuard, patience, slowdown, startDriver } from "./webdriver.mjs";

// Every time limit of a window test is a hang guard stretched by a factor read from the machine when it starts
// (webdriver.mjs): `waitFor` follows the machine while it waits, and `click` stretches its own; the session's script
// time-out is sent as a limit on a quiet machine (the driver stretches it before each script); a file's own waits
// use `patience(ms)`, or `hangGuard(ms)` for a long one that should follow the machine too.
export { hangGuard, patience, slowdown };

// Calls fetch in the page; answers {status, range, text} or {error}.
export const pageFetch = `
  const [url, init, done] = arguments;
  const opts = Object.assign({}, init);
  if (opts.withKey) { opts.headers = Object.assign({}, opts.headers, {"x-lumarro-key": window.__LUMARRO_IPC__.key}); }
  delete opts.withKey;
  fetch(url, opts).then(async (r) => done({
    status: r.status,
    range: r.headers.get("content-range"),
    text: await r.text(),
  }), (e) => done({ error: String(e) }));`;

/**
 * What keeps a stage from looking finished, as a list of sentences (empty when none): the view or the stage scrolls
 * sideways, a button sticks out of the stage, a control runs past the row of controls it sits in (which a neighbouring
 * column would hide), a button's label wraps, a slider, check box or radio button lacks the interface's style, a
 * native sound or video player shows, the playhead slider is squeezed, or a text shows a raw voice id.
 */
export const unfinishedScript = `
  const problems = [];
  const view = document.querySelector("#view");
  const stage = document.querySelector("[data-stage]");
  // The view and the stage never scroll sideways, and neither does a panel that scrolls up and down: its fields fit
  // its width. Only a strip made to scroll sideways (overflow-x) may.
  const panels = [...document.querySelectorAll(".overflow-auto, .overflow-y-auto")]
    .filter((el) => el !== view && el !== stage && !el.closest("[data-lanes]")).map((el) => ["a panel", el]);
  for (const [name, el] of [["the view", view], ["the stage", stage], ...panels]) {
    if (el && el.scrollWidth > el.clientWidth + 1) {
      const edge = el.getBoundingClientRect().left + el.clientWidth;
      const wide = [...el.querySelectorAll("*")].filter((c) => c.getBoundingClientRect().right > edge + 1)
        .filter((c) => ![...c.children].some((k) => k.getBoundingClientRect().right > edge + 1))
        .slice(0, 2).map((c) => c.tagName.toLowerCase() + "." + String(c.className).split(" ").slice(0, 4).join(".") +
          " " + JSON.stringify((c.textContent || "").trim().slice(0, 30)));
      problems.push(name + " scrolls sideways: " + el.scrollWidth + " > " + el.clientWidth + " (" + wide.join(", ") + ")");
    }
  }
  if (stage) {
    const box = stage.getBoundingClientRect();
    for (const b of stage.querySelectorAll("button")) {
      const r = b.getBoundingClientRect();
      if (r.width === 0 || b.closest("[data-lanes]")) continue;
      if (r.right > box.right + 1 || r.left < box.left - 1) problems.push("button " + JSON.stringify(b.textContent.trim() || b.getAttribute("aria-label")) + " sticks out");
      else if (b.scrollWidth > b.clientWidth + 1) problems.push("button " + JSON.stringify(b.textContent.trim()) + " is clipped");
    }
    // A row of controls (a toolbar, the transport) keeps every control inside its own box, whatever its neighbour
    // column hides, and no button's label breaks onto a second line.
    const name = (c) => JSON.stringify(c.textContent.trim() || c.getAttribute("aria-label") || c.id);
    for (const c of stage.querySelectorAll("button, input, select")) {
      const r = c.getBoundingClientRect();
      const row = c.parentElement;
      if (r.width === 0 || !row || c.closest("[data-lanes]")) continue;
      const cs = getComputedStyle(row);
      if (cs.display !== "flex" || !cs.flexDirection.startsWith("row")) continue;
      const box = row.getBoundingClientRect();
      if (r.right > box.right + 1 || r.left < box.left - 1)
        problems.push(c.tagName.toLowerCase() + " " + name(c) + " runs past its row (" + Math.round(r.right) + " > " + Math.round(box.right) + ")");
      if (c.tagName === "BUTTON") {
        const words = document.createRange();
        words.selectNodeContents(c);
        const lines = new Set([...words.getClientRects()].filter((q) => q.width > 0).map((q) => Math.round(q.bottom)));
        if (lines.size > 1) problems.push("button " + name(c) + " wraps onto " + lines.size + " lines");
      }
    }
  }
  // A row of tabs shows every tab: none is hidden past the row's edge.
  for (const list of document.querySelectorAll('[role="tablist"]')) {
    if (list.clientWidth > 0 && list.scrollWidth > list.clientWidth + 1)
      problems.push("tabs " + JSON.stringify(list.textContent.trim().slice(0, 60)) + " run past their row (" + list.scrollWidth + " > " + list.clientWidth + ")");
  }
  for (const r of document.querySelectorAll('input[type="range"]')) {
    const cs = getComputedStyle(r);
    if (cs.webkitAppearance !== "none" || !cs.backgroundImage.includes("gradient"))
      problems.push("slider " + (r.getAttribute("aria-label") || r.id) + " is the native one");
  }
  // Check boxes, radio buttons and sound players wear the interface's colours, not the engine's blue and grey.
  for (const c of document.querySelectorAll('input[type="checkbox"], input[type="radio"]')) {
    if (c.getBoundingClientRect().width > 0 && getComputedStyle(c).webkitAppearance !== "none")
      problems.push(c.type + " " + JSON.stringify(c.closest("label")?.textContent.trim().slice(0, 40) || c.id) + " is the native one");
  }
  for (const a of document.querySelectorAll("audio[controls], video[controls]")) {
    if (a.getBoundingClientRect().width > 0) problems.push("a native " + a.tagName.toLowerCase() + " player shows");
  }
  const scrub = document.querySelector("#transport-scrub");
  if (scrub && scrub.getBoundingClientRect().width < 160) problems.push("the playhead slider is " + Math.round(scrub.getBoundingClientRect().width) + " px wide");
  const walker = document.createTreeWalker(document.querySelector("#view") || document.body, NodeFilter.SHOW_TEXT);
  const rawId = /\\b[a-z]{2,3}-[A-Z]{2}-[A-Za-z]+Neural\\b|\\b[a-z]{1,2}_[a-z]+\\b/;
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    if (n.parentElement?.closest("textarea, option, script, style")) continue;
    if (rawId.test(n.textContent)) problems.push("a raw voice id shows: " + JSON.stringify(n.textContent.trim().slice(0, 60)));
  }
  return problems;`;

export function assert(cond, message) {
    if (!cond) throw new Error(message);
}

/** The first video stream of a file as ffprobe reads it: codec, size and the frames it decodes. */
export function videoStream(file) {
    const out = execFileSync("ffprobe", [
        "-v",
        "error",
        "-count_frames",
        "-select_streams",
        "v:0",
        "-show_entries",
        "stream=codec_name,width,height,nb_read_frames",
        "-of",
        "json",
        file,
    ]);
    return JSON.parse(out.toString()).streams[0];
}

/** The first video stream's alpha tag as ffprobe reads it from a WebM ("1" for a clip with alpha). */
export function alphaMode(file) {
    const out = execFileSync("ffprobe", [
        "-v", "error", "-select_streams", "v:0", "-show_entries", "stream_tags", "-of", "json", file,
    ]);
    const tags = JSON.parse(out.toString()).streams[0]?.tags ?? {};
    return tags.alpha_mode ?? tags.ALPHA_MODE;
}

/** Average PSNR in dB (Infinity when equal) of two inputs: ffmpeg arguments of the first, then of the second. */
function psnrOf(first, second) {
    const r = spawnSync(
        "ffmpeg",
        [
            "-hide_banner",
            "-nostdin",
            ...first,
            ...second,
            "-lavfi",
            "[0:v]format=yuv420p[a];[1:v]format=yuv420p[b];[a][b]psnr",
            "-f",
            "null",
            "-",
        ],
        { encoding: "utf8" },
    );
    const m = /PSNR .*average:(inf|[0-9.]+)/.exec(r.stderr);
    assert(r.status === 0 && m, `ffmpeg psnr: ${r.stderr.slice(-400)}`);
    return m[1] === "inf" ? Infinity : Number(m[1]);
}

/** Average PSNR of a clip against numbered PNG frames ("%03d.png") at fps. */
export const psnrAgainstFrames = (clip, frames, fps) =>
    psnrOf(["-i", clip], ["-framerate", String(fps), "-i", frames]);

/** PSNR of two pictures of the same size. */
export const psnrOfPictures = (a, b) => psnrOf(["-i", a], ["-i", b]);

/**
 * Removes a run's scratch folder. The browser's web process may still be writing its shader cache there for a moment
 * after the driver stops, so removal is tried again for a few seconds; a folder left behind in the temporary
 * directory is reported, never counted as a failed run.
 */
async function removeScratch(dir) {
    for (let attempt = 0; ; attempt++) {
        try {
            fs.rmSync(dir, { recursive: true, force: true });
            return;
        } catch (e) {
            if (attempt >= 20) {
                console.log(`# could not remove ${dir}: ${e instanceof Error ? e.message : String(e)}`);
                return;
            }
            await new Promise((r) => setTimeout(r, 250));
        }
    }
}

/** Writes frame `index` of a video as a picture at `out`; answers `out`. */
export function frameOf(video, index, out) {
    execFileSync("ffmpeg", [
        "-v", "error", "-y", "-i", video,
        "-vf", `select=eq(n\\,${index})`, "-vsync", "0", "-frames:v", "1", out,
    ]);
    return out;
}

/** Copies the application's log files under `stateDir` into one file and prints its last errors and warnings. */
function keepAppLog(stateDir, target) {
    const logs = fs.existsSync(stateDir)
        ? fs.readdirSync(stateDir, { recursive: true }).map(String).filter((f) => f.endsWith(".log")).sort()
        : [];
    const text = logs.map((f) => fs.readFileSync(path.join(stateDir, f), "utf8")).join("");
    if (!text) return;
    fs.writeFileSync(target, text);
    const said = text.split("\n").filter((l) => /\b(error|warn|warning|critical)\b/i.test(l)).slice(-8);
    for (const line of said) console.log(`# app log: ${line}`);
}

/**
 * The service addresses of a run: those the test gives (its loopback fakes), and for every other family a loopback
 * port where nothing listens, so that no test reaches the internet and a call the test did not expect fails at once.
 */
function withoutInternet(given = "") {
    const nowhere = FAMILIES.map((family) => `${family}=http://127.0.0.1:9`);
    return [...nowhere, given].filter(Boolean).join(",");
}

/**
 * Starts WebKitWebDriver for the binary and artifact folder named on the
 * command line (`node <file> <lumarro binary> <artifact folder>`).
 * `env` adds to the application's environment; `cleanup` runs at the end.
 */
export async function startWindowRun({ env: extra = {}, cleanup = [] } = {}) {
    const [binary, artifacts] = process.argv.slice(2);
    if (!binary || !artifacts) {
        console.error(`usage: ${path.basename(process.argv[1])} <lumarro binary> <artifact folder>`);
        process.exit(2);
    }
    fs.mkdirSync(artifacts, { recursive: true });
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "lumarro-e2e-"));
    const tmp = path.join(scratch, "tmp");
    const workspace = path.join(tmp, "lumarro");
    fs.mkdirSync(workspace, { recursive: true });
    const env = {
        ...process.env,
        XDG_DATA_HOME: path.join(scratch, "data"),
        XDG_STATE_HOME: path.join(scratch, "state"),
        XDG_CACHE_HOME: path.join(scratch, "cache"),
        TMPDIR: tmp,
        XDG_RUNTIME_DIR: tmp,
        ...extra,
        LUMARRO_ENDPOINTS: withoutInternet(extra.LUMARRO_ENDPOINTS),
    };

    let passed = 0;
    let failed = 0;
    const failures = [];
    const sessions = new Set();
    const driver = await startDriver(binary, env);

    const w = {
        scratch,
        tmp,
        workspace,
        env,
        artifacts,
        driver,
        wd: driver.wd,
        run: driver.run,
        sync: driver.sync,
        click: driver.click,
        type: driver.type,
        waitFor: (id, script, what, ms) => driver.waitFor(id, script, what, ms),
        patience,
        hangGuard,
        assert,
        pageFetch,

        /** A new window of the application, opened on its start page. */
        async newSession() {
            const id = await driver.newSession();
            sessions.add(id);
            await driver.wd("POST", `/session/${id}/url`, { url: "lumarro://localhost/" });
            return id;
        },
        async endSession(id) {
            sessions.delete(id);
            await driver.wd("DELETE", `/session/${id}`).catch(() => {});
        },

        /**
         * Closes the window, opens a new one (the library is read when a window starts), and opens the project's
         * card from Projects onto one stage's tab. Answers the new session.
         */
        async openProjectStage(session, projectId, stage) {
            await w.endSession(session);
            const id = await w.newSession();
            await w.waitFor(id, `return document.querySelector('[data-screen="dashboard"]') !== null`, "the Dashboard");
            await driver.click(id, '[data-rail="Projects"]');
            const card = `[data-project="${projectId}"] button`;
            await w.waitFor(id, `return document.querySelector('${card}') !== null`, "the project card");
            await driver.click(id, card);
            const tab = `[data-stage-tab="${stage}"]`;
            await w.waitFor(id, `return document.querySelector('${tab}') !== null`, "the project frame");
            await driver.click(id, tab);
            return id;
        },

        /**
         * Opens a stored project on one stage's tab in the window already open, through the page's test hook: no
         * second start of the application (the Projects view would not list a project stored after the window
         * started; a check of that list uses `openProjectStage`). Answers the session.
         */
        async openStage(id, projectId, stage) {
            await w.waitFor(id, `return typeof window.__lumarroTest?.openProject === "function"`, "the test hooks");
            await w.openProject(id, projectId);
            const tab = `[data-stage-tab="${stage}"]`;
            await w.waitFor(id, `return document.querySelector('${tab}') !== null`, "the project frame");
            await driver.click(id, tab);
            return id;
        },

        /** Runs one named check and prints its result with the seconds it took (where the suite's time goes). */
        async check(name, fn) {
            const started = Date.now();
            const took = () => `(${((Date.now() - started) / 1000).toFixed(1)} s)`;
            try {
                await fn();
                passed++;
                console.log(`ok - ${name} ${took()}`);
            } catch (e) {
                failed++;
                failures.push(name);
                console.log(`not ok - ${name}: ${e instanceof Error ? e.message : String(e)} ${took()}`);
            }
        },

        /** A failure outside any named check (the run could not go on). */
        fail(what, e) {
            failed++;
            failures.push(what);
            console.log(`not ok - ${what}: ${e instanceof Error ? e.message : String(e)}`);
        },

        /** Resizes the window (the page's viewport follows). */
        async resize(id, width, height) {
            await driver.wd("POST", `/session/${id}/window/rect`, { width, height });
            await driver.waitFor(id, `return Math.abs(innerWidth - ${width}) < 40`, `the window at ${width} px`);
        },

        /** Sets the light or dark theme with the rail's switch (pressed from the page, so an open dialog may cover it). */
        async theme(id, dark) {
            const now = await driver.sync(id, `return document.documentElement.classList.contains("dark")`);
            if (now === dark) return;
            await driver.sync(id, `document.querySelector("#theme").click(); return null;`);
            await w.waitFor(id, `return document.documentElement.classList.contains("dark") === ${dark}`, "the theme");
        },

        async screenshot(id, name) {
            await w.waitFor(
                id,
                `return document.getAnimations().every(a => a.playState !== "running")`,
                "animations to end",
            );
            const png = await driver.wd("GET", `/session/${id}/screenshot`);
            fs.writeFileSync(path.join(artifacts, name), Buffer.from(png, "base64"));
        },

        /**
         * Checks that the stage looks finished in both themes at 1360×860 and 1080×700 (nothing scrolls sideways,
         * sticks out or wraps, no control is the engine's own) and keeps a screenshot of each as
         * "{prefix}-{width}-{theme}.png", with the element `inView` (a selector) scrolled into view when given; ends
         * light at 1360×860.
         */
        async looksFinished(id, prefix, inView = null) {
            for (const [width, height] of [
                [1360, 860],
                [1080, 700],
            ]) {
                await w.resize(id, width, height);
                // A smaller window scrolls the part the check is about out of sight; bring it back.
                if (inView)
                    await driver.sync(id, `document.querySelector(${JSON.stringify(inView)})?.scrollIntoView({ block: "center" }); return null;`);
                for (const dark of [false, true]) {
                    await w.theme(id, dark);
                    const problems = await driver.sync(id, unfinishedScript);
                    assert(problems.length === 0, `${width}×${height} ${dark ? "dark" : "light"}: ${problems.join("; ")}`);
                    await w.screenshot(id, `${prefix}-${width}-${dark ? "dark" : "light"}.png`);
                }
            }
            await w.theme(id, false);
            await w.resize(id, 1360, 860);
        },

        /** Calls a native command from the page; answers the parsed result or throws its sentence. */
        async invoke(id, name, args = {}) {
            const r = await driver.run(id, pageFetch, [
                `/__ipc/${name}`,
                { method: "POST", body: JSON.stringify(args), withKey: true },
            ]);
            if (r.status !== 200) throw new Error(`${name}: ${r.status} ${r.text ?? r.error}`);
            return r.text ? JSON.parse(r.text) : null;
        },

        /** Stores the project and answers its own media folder (made), where the page may read pictures. */
        async projectMedia(id, project) {
            await w.saveProject(id, project);
            const renderPath = await w.invoke(id, "project_render_path", { id: project.id, name: "probe" });
            const media = path.join(path.dirname(path.dirname(renderPath)), "media");
            fs.mkdirSync(media, { recursive: true });
            return media;
        },

        /** Opens a stored project in the page through its test hook. */
        async openProject(id, projectId) {
            const opened = await driver.run(
                id,
                `const [id, done] = arguments;
                window.__lumarroTest.openProject(id).then(() => done({}), (e) => done({ error: String(e) }));`,
                [projectId],
            );
            assert(!opened.error, opened.error);
        },

        /** Stores a project document (with a summary made from it) in the library. */
        async saveProject(id, project) {
            const now = Date.now();
            const shots = project.scenes.reduce((n, s) => n + (s.shots?.length || 1), 0);
            const summary = {
                id: project.id, title: project.title, createdAt: now, updatedAt: now,
                aspectRatio: project.aspectRatio, imageStyle: "cinematic", sourceMode: project.sourceMode,
                sceneCount: project.scenes.length, narrationMs: 0, voicedCount: 0, shotCount: shots, visualCount: 0,
            };
            await w.invoke(id, "project_save", {
                id: project.id,
                project: { ...project, createdAt: now, updatedAt: now },
                summary,
            });
        },

        /** Queues answers for the next open, save and message dialogs. */
        async queueDialogs(id, answers) {
            const r = await driver.run(id, pageFetch, [
                "/__test/dialogs",
                { method: "POST", body: JSON.stringify({ answers }), withKey: true },
            ]);
            assert(r.status === 200, `dialog queue: ${r.status} ${r.text}`);
        },

        /** The options each dialog was asked with, in order. */
        async dialogsAsked(id) {
            const r = await driver.run(id, pageFetch, ["/__test/dialogs", { method: "GET", withKey: true }]);
            return JSON.parse(r.text);
        },

        /** Sends an event to the page as the native side would. */
        async emit(id, event, payload) {
            const r = await driver.run(id, pageFetch, [
                "/__test/emit",
                { method: "POST", body: JSON.stringify({ event, payload }), withKey: true },
            ]);
            assert(r.status === 200, `emit ${event}: ${r.status} ${r.text}`);
        },

        /**
         * Exports the open project's video from the Timeline stage to `<scratch>/renders/<name>.mp4` and answers
         * its path once the dialog says it is ready (or throws what the dialog said instead).
         */
        async exportMp4(id, name, { enableMs = 300000, endMs = 600000 } = {}) {
            await w.waitFor(
                id,
                `return document.querySelector("#export-mp4")?.disabled === false`,
                "Export MP4 to be enabled",
                enableMs,
            );
            const renders = path.join(scratch, "renders");
            fs.mkdirSync(renders, { recursive: true });
            await w.queueDialogs(id, [path.join(renders, name)]);
            await driver.click(id, "#export-mp4");
            await w.waitFor(
                id,
                `const h = document.querySelector("#export-dialog-heading")?.textContent;
                return h === "Your video is ready" || h === "Export failed" || h === "Some files are missing"`,
                "the end of the export",
                endMs,
            );
            const end = await driver.sync(
                id,
                `return { heading: document.querySelector("#export-dialog-heading").textContent,
                error: document.querySelector("#export-error")?.textContent ?? null }`,
            );
            assert(end.heading === "Your video is ready", `${end.heading}: ${end.error}`);
            const exported = path.join(renders, `${name}.mp4`);
            assert(fs.existsSync(exported), "no video at the chosen path");
            return exported;
        },

        /**
         * Compares frame `index` of an exported video with the same frame of the drawn clip it should show,
         * keeps the exported frame and the clip's as the artifacts `export-<name>-frame.png` and
         * `export-<name>-clip.png` (to be looked at side by side), and answers the PSNR.
         */
        exportShowsClip({ clip, exported, index, name, minDb = 35 }) {
            assert(clip && fs.existsSync(clip), `no drawn clip: ${clip}`);
            const dir = path.join(scratch, `export-frames-${name}`);
            fs.mkdirSync(dir, { recursive: true });
            const drawn = frameOf(clip, index, path.join(dir, "clip.png"));
            const video = frameOf(exported, index, path.join(dir, "export.png"));
            fs.copyFileSync(video, path.join(artifacts, `export-${name}-frame.png`));
            fs.copyFileSync(drawn, path.join(artifacts, `export-${name}-clip.png`));
            const psnr = psnrOfPictures(drawn, video);
            console.log(`# PSNR of the exported ${name} against its drawn clip: ${psnr} dB`);
            assert(psnr >= minDb, `PSNR ${psnr} dB`);
            return psnr;
        },

        /** Ends every session, stops the driver, prints the summary and exits. */
        async finish() {
            for (const id of sessions) await driver.wd("DELETE", `/session/${id}`).catch(() => {});
            driver.stop();
            for (const step of cleanup) await step();
            const name = path.basename(process.argv[1], ".mjs");
            // The application's own log says what the page could not (its web process ending, a command failing).
            if (failed) keepAppLog(path.join(scratch, "state"), path.join(artifacts, `${name}-app.log`));
            await removeScratch(scratch);
            if (failed) {
                fs.writeFileSync(path.join(artifacts, `${name}-webdriver.log`), driver.log());
                console.log(`# failed: ${failures.join("; ")}`);
            }
            console.log(`${passed} passed, ${failed} failed`);
            process.exit(failed ? 1 : 0);
        },
    };
    return w;
}
