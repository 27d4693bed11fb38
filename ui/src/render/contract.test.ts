// The render request as the native side reads it: fixture projects are assembled here and handed to the developer
// tool `lumarro-cmd` (render_check, render_video, render_subtitles, capcut_export), which runs the same commands as
// the desktop app. Skipped when the native build is missing.

import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { normalise } from "../project/migrate";
import { assembleRequest, frameSizeAt, subtitleScenes } from "./assemble";
import type { RenderProblem } from "./exportFlow";
import type { RenderRequest } from "./request";

// Node's modules, typed here as far as used: the interface is type-checked for the browser, without Node's types.
type Env = Record<string, string | undefined>;
interface NodeParts {
    execFileSync(
        file: string,
        args: string[],
        options?: { env?: Env; encoding?: "utf8"; stdio?: string[]; maxBuffer?: number },
    ): string;
    fs: {
        existsSync(p: string): boolean;
        mkdirSync(p: string, o?: { recursive: true }): void;
        mkdtempSync(prefix: string): string;
        readFileSync(p: string, encoding: "utf8"): string;
        rmSync(p: string, o: { recursive: true; force: true }): void;
    };
    tmpdir(): string;
    path: { join(...parts: string[]): string; dirname(p: string): string };
}
const nodeProcess = (globalThis as unknown as { process: { env: Env; getBuiltinModule(id: string): unknown } }).process;
const builtin = <T>(id: string) => nodeProcess.getBuiltinModule(id) as T;
const { execFileSync } = builtin<Pick<NodeParts, "execFileSync">>("node:child_process");
const fs = builtin<NodeParts["fs"]>("node:fs");
const os = builtin<Pick<NodeParts, "tmpdir">>("node:os");
const path = builtin<NodeParts["path"]>("node:path");

const root = decodeURIComponent(new URL("../../../", import.meta.url).pathname);
const binary = nodeProcess.env.LUMARRO_CMD ?? path.join(root, "build", "lumarro-cmd");
const fixtures = path.join(root, "tests", "fixtures", "projects");
const built = fs.existsSync(binary);

let scratch = "";
let env: Env = {};

function cmd<T>(name: string, args: unknown): T {
    const out = execFileSync(binary, [name, JSON.stringify(args)], {
        env,
        encoding: "utf8",
        stdio: ["ignore", "pipe", "pipe"],
        maxBuffer: 64 << 20,
    });
    return JSON.parse(out) as T;
}

function fixture(name: string) {
    const text = fs
        .readFileSync(path.join(fixtures, `${name}.json`), "utf8")
        .replaceAll("$MEDIA", path.join(scratch, "media"));
    return normalise(JSON.parse(text) as Record<string, unknown>);
}

/** The request at a third of the full frame, which keeps the renders quick; the shape is the same at any size. */
function requestOf(name: string, outPath = ""): { project: ReturnType<typeof fixture>; req: RenderRequest } {
    const project = fixture(name);
    const { width, height } = frameSizeAt(project.aspectRatio, 1 / 3);
    return { project, req: assembleRequest(project, { width, height, outPath }) };
}

function videoFrames(file: string): number {
    const out = execFileSync(
        "ffprobe",
        [
            "-v",
            "error",
            "-select_streams",
            "v:0",
            "-count_packets",
            "-show_entries",
            "stream=nb_read_packets",
            "-of",
            "csv=p=0",
            file,
        ],
        {
            encoding: "utf8",
        },
    );
    return Number(out.trim());
}

/** The frames of the scenes one after another, each ending on the frame nearest its end time. */
function sceneFrames(req: RenderRequest): number {
    const totalMs = req.scenes.reduce((a, s) => a + s.durationMs, 0);
    return Math.round((totalMs * req.fps) / 1000);
}

const FIXTURES = ["two-scenes", "portrait-shots", "silent-cards"];

describe.skipIf(!built)("render contract through lumarro-cmd", () => {
    beforeAll(() => {
        scratch = fs.mkdtempSync(path.join(os.tmpdir(), "lumarro-contract-"));
        execFileSync("bash", [path.join(fixtures, "media.sh"), path.join(scratch, "media")]);
        const local = path.join(scratch, "local");
        fs.mkdirSync(path.join(local, "CapCut", "User Data", "Projects", "com.lveditor.draft"), { recursive: true });
        fs.mkdirSync(path.join(scratch, "tmp"), { recursive: true });
        env = {
            ...nodeProcess.env,
            XDG_DATA_HOME: path.join(scratch, "data"),
            XDG_STATE_HOME: path.join(scratch, "state"),
            XDG_CONFIG_HOME: path.join(scratch, "config"),
            TMPDIR: path.join(scratch, "tmp"),
            XDG_RUNTIME_DIR: path.join(scratch, "tmp"),
            LOCALAPPDATA: local,
        };
    });
    afterAll(() => {
        if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
    });

    it.each(FIXTURES)(
        "%s: the files check without a fatal problem",
        (name) => {
            const { req } = requestOf(name);
            const problems = cmd<RenderProblem[]>("render_check", { req });
            expect(problems.filter((p) => p.fatal)).toEqual([]);
        },
        60_000,
    );

    it("a missing picture is a fatal problem named after its scene", () => {
        const { req } = requestOf("two-scenes");
        const gone = path.join(scratch, "media", "gone.png");
        req.scenes[1]!.visualPath = gone;
        const problems = cmd<RenderProblem[]>("render_check", { req });
        expect(problems.filter((p) => p.fatal)).toEqual([expect.objectContaining({ origin: "Scene 2", path: gone })]);
    });

    it.each(FIXTURES)(
        "%s: the video holds every frame of its scenes",
        (name) => {
            const out = path.join(scratch, "out", `${name}.mp4`);
            fs.mkdirSync(path.dirname(out), { recursive: true });
            const { req } = requestOf(name, out);
            cmd("render_video", { req });
            expect(fs.existsSync(`${out}.part`)).toBe(false);
            expect(videoFrames(out)).toBe(sceneFrames(req));
        },
        300_000,
    );

    // A project without voice has no timed words: nothing is written and the answer says so.
    it.each([
        ["two-scenes", true],
        ["portrait-shots", true],
        ["silent-cards", false],
    ])(
        "%s: subtitles are written from the subtitle scenes: %s",
        (name, voiced) => {
            const { project } = requestOf(name as string);
            const file = path.join(scratch, "out", `${name}.srt`);
            fs.mkdirSync(path.dirname(file), { recursive: true });
            const cues = cmd<number>("render_subtitles", { scenes: subtitleScenes(project), path: file });
            if (!voiced) return expect(cues).toBe(0);
            expect(cues).toBeGreaterThan(0);
            const text = fs.readFileSync(file, "utf8");
            expect(text.match(/-->/g)?.length).toBe(cues);
            expect(text).toContain(project.scenes[0]!.narration.split(" ")[1]);
        },
        60_000,
    );

    it.each(FIXTURES)(
        "%s: a CapCut draft is written into the drafts folder",
        (name) => {
            const { project, req } = requestOf(name);
            const answer = cmd<{ folder: string; name: string; registered: boolean; srtPath?: string | null }>(
                "capcut_export",
                {
                    req: {
                        request: req,
                        projectId: project.id,
                        name: project.title,
                        copyMedia: false,
                        subtitleScenes: subtitleScenes(project),
                    },
                },
            );
            expect(answer.folder.startsWith(path.join(env.LOCALAPPDATA!, "CapCut"))).toBe(true);
            const draft = JSON.parse(fs.readFileSync(path.join(answer.folder, "draft_content.json"), "utf8")) as {
                fps?: number;
                tracks?: unknown[];
            };
            expect(draft.fps).toBe(req.fps);
            expect(draft.tracks?.length).toBeGreaterThan(0);
            expect(answer.registered).toBe(true);
        },
        120_000,
    );
});
