// The Boards stage of a doodle video: the picture settings, the list of boards, and the selected
// board with its live preview, its things page by page, its narration to place things on, the
// editor of the selected thing, and the footer with progress, failures and Auto fill.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useStore } from "zustand";
import { countText } from "../../project/countText";
import { thingKindLabel } from "./doodleScreens";
import { BOARD_ROW } from "../../draw/board/boardClip";
import type { BoardInputs } from "../../draw/board/boardTypes";
import type { BoardItem } from "../../draw/board/planning/boardItems";
import { listDrawnClipJobs } from "../../draw/clips/clipKinds";
import {
    boardDrawnStates,
    boardsFooterView,
    boardStatus,
    everyBoardDrawn,
    missingPictures,
    planAgainText,
    remakeQuestion,
} from "../../plan/board/doodle";
import {
    addThing,
    BOARD_FULL,
    canAddThing,
    canMerge,
    canSplit,
    mergeBoards,
    mergeRefusal,
    moveThing,
    splitBoard,
    type AddKind,
} from "../../plan/board/edits";
import { playedTo, playStart, PREVIEW_STEP_S } from "../../plan/board/boardPlay";
import { aiPictureCount, makingPicturesText, pictureFailureText, picturesToMake } from "../../plan/board/pictures";
import { boardEditsOpen, boardPages } from "../../plan/board/things";
import { isBusy } from "../../plan/director/run/runState";
import { splitWords, type Project, type Scene } from "../../project/document";
import { newId } from "../../project/ids";
import { systemClock } from "../../store/clock";
import { appStore } from "../../store/instance";
import { mediaUrl } from "../../bridge/api";
import {
    autoFill,
    drawBoardNow,
    makeBoardPictures,
    newPicture,
    planOneBoardNow,
    redrawAsLineArt,
    remakePictures,
    stopAutoFill,
    pictureFromFile,
    type PicturesMade,
} from "../../wiring/doodle";
import { Button, Range, Warning, cx } from "../shell/kit";
import { ImagePicker } from "../style/EnginePickers";
import { BoardPreview } from "./BoardPreview";
import { PictureStyle } from "./DoodleWizard";
import { ThingEditor } from "./ThingEditor";
import { editHost, hostView } from "../visuals/editors/hostEditor";

const shotId = () => newId("shot_", systemClock.random, systemClock.now);
const sceneId = () => newId("scene_", systemClock.random, systemClock.now);

export function firstWords(s: Scene): string {
    const w = splitWords(s.narration).slice(0, 5).join(" ");
    return w || "Empty board";
}

/** A question asked in place before something is replaced: its title, text and the button that goes on. */
interface Asking {
    title: string;
    text: string;
    go: string;
    run: () => void;
}

function PictureBar({ project, busy, onRemake }: { project: Project; busy: boolean; onRemake: () => void }) {
    return (
        <section
            className="flex flex-wrap items-start gap-x-6 gap-y-3 border-b border-border px-6 py-3"
            aria-label="Pictures"
            id="picture-bar"
        >
            <div className="w-[30rem] max-w-full [&_[data-panel=image-picker]]:grid [&_[data-panel=image-picker]]:grid-cols-2 [&_[data-panel=image-picker]>p]:col-span-2">
                <ImagePicker project={project} />
            </div>
            <div className="flex flex-col gap-2 pt-5">
                <PictureStyle project={project} cast />
            </div>
            {aiPictureCount(project.scenes) > 0 && (
                <Button className="mt-5" disabled={busy} onClick={onRemake}>
                    Remake all pictures
                </Button>
            )}
        </section>
    );
}

/** The board's things page by page; the notes the plan writes by itself are shown but cannot be picked. */
function BoardPages({
    scene,
    items,
    selected,
    onSelect,
}: {
    scene: Scene;
    items: readonly BoardItem[];
    selected: string | undefined;
    onSelect: (id: string) => void;
}) {
    return (
        <ol className="flex flex-col gap-2" id="board-pages">
            {boardPages(items).map((pg) => (
                <li key={pg.page} className="text-sm">
                    <div className="text-xs text-muted">Page {pg.page}</div>
                    <div className="mt-1 flex flex-wrap gap-1">
                        {pg.things.map((k, n) => {
                            const prompt = (scene.shots ?? []).find((x) => x.id === k.id)?.visualPrompt;
                            const label = k.label || prompt || k.kind;
                            return (
                                <button
                                    key={k.id ?? `#${n}`}
                                    type="button"
                                    data-thing={k.id}
                                    disabled={!k.selectable}
                                    onClick={() => onSelect(k.id)}
                                    title={label}
                                    className={cx(
                                        "max-w-[14rem] truncate rounded-md border px-2 py-1 text-left",
                                        k.selectable && selected === k.id
                                            ? "border-accent bg-surface-2"
                                            : "border-border bg-surface",
                                        !k.selectable && "cursor-default text-muted",
                                    )}
                                >
                                    {thingKindLabel(k.kind)} · {label}
                                </button>
                            );
                        })}
                    </div>
                </li>
            ))}
        </ol>
    );
}

/**
 * Stops a press's narration and lets go of what the element holds to play it: a paused element keeps its decoder
 * and buffers until it is collected, which a preview played loop after loop, an element a press, runs well ahead of.
 */
function letGoOfVoice(voice: { current: HTMLAudioElement | null }): void {
    const el = voice.current;
    voice.current = null;
    if (!el) return;
    el.pause();
    el.removeAttribute("src");
    el.load();
}

/**
 * The preview played in time with the board's narration: its take plays from the time shown while the
 * preview follows the clock on 50 ms steps, to the board's end.
 */
function useBoardPlay(scene: Scene | undefined, durS: number, t: number, setT: (t: number) => void) {
    const [playing, setPlaying] = useState(false);
    const voice = useRef<HTMLAudioElement | null>(null);
    const stop = useCallback(() => {
        letGoOfVoice(voice);
        setPlaying(false);
    }, []);
    useEffect(() => {
        if (!playing) return;
        const from = playStart(t, durS);
        setT(from);
        if (scene?.audio?.path) {
            const a = new Audio(mediaUrl(scene.audio.path));
            a.currentTime = from;
            voice.current = a;
            a.play().catch(() => undefined);
        }
        const started = performance.now();
        let frame = requestAnimationFrame(function step(now) {
            const at = playedTo(from, now - started, durS);
            setT(at.t);
            if (at.ended) stop();
            else frame = requestAnimationFrame(step);
        });
        return () => {
            cancelAnimationFrame(frame);
            letGoOfVoice(voice);
        };
        // Started once per press; the time it then shows is its own.
        // eslint-disable-next-line react-hooks/exhaustive-deps
    }, [playing, scene?.id, durS]);
    return { playing, toggle: () => (playing ? stop() : setPlaying(true)), stop };
}

/**
 * The selected board's preview with Play and the scrub bar. The preview's clock lives here, so that a step of it
 * draws the board again without rendering the rest of the stage.
 */
function BoardPlayer({
    scene,
    inputs,
    durS,
    label,
}: {
    scene: Scene;
    inputs: BoardInputs;
    durS: number;
    label: string;
}) {
    const [t, setT] = useState(0);
    const play = useBoardPlay(scene, durS, t, setT);
    return (
        <div className="max-w-2xl">
            <BoardPreview inputs={inputs} t={t} label={label} />
            <div className="flex items-center gap-2">
                <Button
                    id="board-play"
                    aria-label={play.playing ? "Pause" : "Play"}
                    aria-pressed={play.playing}
                    onClick={play.toggle}
                >
                    {play.playing ? "❚❚" : "▶"}
                </Button>
                <Range
                    aria-label="Preview time"
                    id="board-scrub"
                    min={0}
                    max={durS}
                    step={PREVIEW_STEP_S}
                    value={t}
                    onChange={(e) => {
                        play.stop();
                        setT(Number(e.target.value));
                    }}
                    className="min-w-0 flex-1"
                />
                <span className="w-12 shrink-0 text-right text-xs text-muted" id="board-time">
                    {t.toFixed(2)} s
                </span>
            </div>
        </div>
    );
}

export function BoardsStage({ project }: { project: Project }) {
    const [selected, setSelected] = useState(0);
    const [status, setStatus] = useState<string | undefined>();
    const [failed, setFailed] = useState<number[]>([]);
    const [word, setWord] = useState<number | undefined>();
    const [thing, setThing] = useState<string | undefined>();
    const [asking, setAsking] = useState<Asking | undefined>();
    const [note, setNote] = useState<string | undefined>();
    const run = useStore(appStore, (s) => s.autoRun);
    const running = isBusy(run);
    const scene = project.scenes[Math.min(selected, project.scenes.length - 1)];
    const job = useMemo(
        () => listDrawnClipJobs(project).find((j) => j.kind === "board" && j.scene.id === scene?.id),
        [project, scene?.id],
    );
    // Made once per project change, not on every step of the preview's clock.
    const inputs = useMemo(() => (job ? (BOARD_ROW.inputs(project, job) as BoardInputs) : undefined), [project, job]);
    const drawnStates = useMemo(() => boardDrawnStates(project), [project]);
    const allDrawn = useMemo(() => everyBoardDrawn(project), [project]);
    // Another board starts with nothing selected; its player starts afresh (it is keyed by the board).
    useEffect(() => {
        setThing(undefined);
        setWord(undefined);
    }, [selected]);
    if (!scene) return <section className="p-6" />;
    const board = selected + 1;
    const open = boardEditsOpen(project);
    const busy = !!status || running;
    const items = (inputs?.elements ?? []) as BoardItem[];
    const shot = (scene.shots ?? []).find((s) => s.id === thing);
    const setScenes = (scenes: Scene[]) => appStore.getState().setScenes(scenes);

    /** Runs a picture job with its progress in the footer; its failures stay there until the next run. */
    const pictures = async (work: (progress: (done: number, total: number) => void) => Promise<PicturesMade>) => {
        setAsking(undefined);
        setNote(undefined);
        setStatus(makingPicturesText(0, 0));
        try {
            const out = await work((done, total) => setStatus(makingPicturesText(done, total)));
            setFailed(out.failed);
            if (out.error) setNote(out.error);
        } finally {
            setStatus(undefined);
        }
    };
    const one = async (work: () => Promise<string | undefined>) => {
        setNote(undefined);
        setStatus(makingPicturesText(0, 1));
        try {
            const error = await work();
            setFailed(error ? [board] : []);
            if (error) setNote(error);
        } finally {
            setStatus(undefined);
        }
    };
    const draw = async () => {
        setStatus(`Drawing board ${board}: 0 of 1 drawn`);
        try {
            await drawBoardNow(scene.id, (done, total) =>
                setStatus(`Drawing board ${board}: ${done} of ${total} drawn`),
            );
        } finally {
            setStatus(undefined);
        }
    };
    const replan = async () => {
        setAsking(undefined);
        setStatus("Planning this board…");
        try {
            setNote(await planOneBoardNow(scene.id));
        } finally {
            setStatus(undefined);
        }
    };
    const askReplan = () => {
        const text = planAgainText(board, scene);
        if (text) setAsking({ title: "Plan again?", text, go: "Plan again", run: () => void replan() });
        else void replan();
    };
    const askRemake = (at: number | undefined) => {
        const text = remakeQuestion(project.scenes, at);
        if (!text) return;
        const id = at === undefined ? undefined : scene.id;
        setAsking({
            title: "Remake pictures?",
            text,
            go: "Remake",
            run: () => void pictures((p) => remakePictures(id, p)),
        });
    };
    const split = () => {
        const out = splitBoard(project.scenes, selected, sceneId, shotId);
        if (typeof out !== "string") setScenes(out);
    };
    const merge = () => {
        const refused = mergeRefusal(project.scenes, selected);
        if (refused) setNote(refused);
        else setScenes(mergeBoards(project.scenes, selected));
    };
    const add = (kind: AddKind) => {
        if (word === undefined) return;
        appStore.getState().updateScene(scene.id, { shots: addThing(scene, word, kind, shotId).shots });
    };
    const moveHere = () => {
        if (word === undefined || !thing) return;
        appStore.getState().updateScene(scene.id, { shots: moveThing(scene, thing, word).shots });
    };
    const durS = (job?.durMs ?? 0) / 1000;
    const toMake = picturesToMake(scene);
    const hasAi = aiPictureCount([scene]) > 0;
    const footer = boardsFooterView(project, { allDrawn, run, status, failure: pictureFailureText(failed) });
    const canMove = !!shot && (scene.shots ?? [])[0]?.id !== shot.id;
    return (
        <div className="flex flex-col" data-doodle-stage="boards">
            <PictureBar project={project} busy={busy} onRemake={() => askRemake(undefined)} />
            <section className="grid grid-cols-[14rem_minmax(0,1fr)] gap-4 p-6">
                <ol className="flex flex-col gap-1" id="board-list">
                    {project.scenes.map((s, i) => (
                        <li key={s.id}>
                            <button
                                type="button"
                                onClick={() => setSelected(i)}
                                className={cx(
                                    "w-full rounded-lg px-3 py-2 text-left text-sm",
                                    i === selected ? "bg-surface-2" : "hover:bg-surface-2",
                                )}
                                data-board-status={boardStatus(s, drawnStates.get(s.id))}
                            >
                                <div className="truncate font-medium">
                                    {i + 1}. {firstWords(s)}
                                </div>
                                <div className="text-muted">{boardStatus(s, drawnStates.get(s.id))}</div>
                            </button>
                        </li>
                    ))}
                </ol>
                <div className="flex min-w-0 flex-col gap-3">
                    <div className="flex flex-wrap items-center gap-2">
                        <strong className="mr-auto whitespace-nowrap">
                            Board {board} of {project.scenes.length}
                        </strong>
                        <label className="flex items-center gap-2 text-sm whitespace-nowrap">
                            <input
                                type="checkbox"
                                id="board-host"
                                checked={hostView(project, scene).on}
                                onChange={(e) =>
                                    appStore
                                        .getState()
                                        .updateScene(scene.id, editHost(project, scene, { on: e.target.checked }))
                                }
                            />
                            Host
                        </label>
                        {open && canSplit(scene) && <Button onClick={split}>Split</Button>}
                        {open && canMerge(project.scenes, selected) && <Button onClick={merge}>Merge</Button>}
                        {scene.narration.trim() && (
                            <Button disabled={busy} onClick={askReplan}>
                                Plan again
                            </Button>
                        )}
                        {hasAi && (
                            <>
                                <Button disabled={busy} onClick={() => askRemake(board)}>
                                    Remake pictures
                                </Button>
                                <Button
                                    id="line-art"
                                    disabled={busy}
                                    onClick={() => void pictures((p) => redrawAsLineArt(scene.id, p))}
                                >
                                    Redraw as line art
                                </Button>
                            </>
                        )}
                        {toMake.length > 0 && (
                            <Button
                                id="generate-assets"
                                disabled={busy}
                                onClick={() => void pictures((p) => makeBoardPictures([scene.id], p))}
                            >
                                Generate assets
                            </Button>
                        )}
                        <Button tone="primary" id="draw-board" disabled={busy || !job} onClick={() => void draw()}>
                            Draw board
                        </Button>
                    </div>
                    {asking && (
                        <div
                            className="flex flex-col gap-2 rounded-lg border border-border bg-surface p-3 text-sm"
                            role="alertdialog"
                            aria-label={asking.title}
                            id="board-asking"
                        >
                            <strong>{asking.title}</strong>
                            <span>{asking.text}</span>
                            <div className="flex gap-2">
                                <Button tone="primary" id="board-asking-go" onClick={asking.run}>
                                    {asking.go}
                                </Button>
                                <Button onClick={() => setAsking(undefined)}>Cancel</Button>
                            </div>
                        </div>
                    )}
                    {note && <Warning>{note}</Warning>}
                    <div className="grid gap-4 xl:grid-cols-[minmax(0,3fr)_minmax(16rem,2fr)]">
                        <div className="flex min-w-0 flex-col gap-3">
                            {inputs && (
                                <BoardPlayer
                                    key={scene.id}
                                    scene={scene}
                                    inputs={inputs}
                                    durS={durS}
                                    label={`Board ${board}`}
                                />
                            )}
                            <p className="text-sm text-muted">Click a word to use it.</p>
                            <p className="flex flex-wrap gap-1 text-sm" id="board-words">
                                {splitWords(scene.narration).map((w, i) => (
                                    <button
                                        key={i}
                                        type="button"
                                        data-word={i}
                                        onClick={() => setWord(i)}
                                        className={cx(
                                            "rounded px-0.5",
                                            word === i
                                                ? "bg-accent text-white"
                                                : (scene.shots ?? []).some((k) => (k.fromWord ?? 0) === i) &&
                                                      "bg-surface-2 font-medium",
                                        )}
                                    >
                                        {w}
                                    </button>
                                ))}
                            </p>
                            {word !== undefined && open && (
                                <div className="flex flex-wrap items-center gap-2" id="word-actions">
                                    {canAddThing(scene, word) ? (
                                        (["Picture", "Words", "Icon", "Arrow"] as const).map((k) => (
                                            <Button key={k} onClick={() => add(k)}>
                                                {k}
                                            </Button>
                                        ))
                                    ) : (
                                        <p className="text-sm text-muted" id="board-full">
                                            {BOARD_FULL}
                                        </p>
                                    )}
                                    {canMove && (
                                        <Button id="move-here" onClick={moveHere}>
                                            Move selected here
                                        </Button>
                                    )}
                                </div>
                            )}
                        </div>
                        <div className="flex min-w-0 flex-col gap-3">
                            <BoardPages scene={scene} items={items} selected={thing} onSelect={setThing} />
                            {toMake.length > 0 && (
                                <div id="pictures-to-make">
                                    <p className="text-sm font-medium">
                                        {countText(missingPictures(scene), "picture")} to make
                                    </p>
                                    <ul className="text-sm text-muted">
                                        {toMake.map((s) => (
                                            <li key={s.id}>{s.visualPrompt}</li>
                                        ))}
                                    </ul>
                                </div>
                            )}
                            {shot && (
                                <ThingEditor
                                    key={shot.id}
                                    scene={scene}
                                    shot={shot}
                                    items={items}
                                    durMs={job?.durMs ?? 0}
                                    open={open}
                                    busy={busy}
                                    onPicture={(what) =>
                                        void one(() =>
                                            what === "mine"
                                                ? pictureFromFile(scene.id, shot.id)
                                                : newPicture(scene.id, shot.id),
                                        )
                                    }
                                />
                            )}
                        </div>
                    </div>
                    <footer className="flex flex-wrap items-center gap-3 border-t border-border pt-3 text-sm">
                        <span id="boards-footer" className="mr-auto">
                            {footer.text}
                        </span>
                        <Button
                            id="auto-fill"
                            disabled={footer.disabled}
                            onClick={footer.button === "Stop" ? stopAutoFill : () => void autoFill()}
                        >
                            {footer.button}
                        </Button>
                        <Button
                            disabled={!allDrawn}
                            title={allDrawn ? undefined : "Draw every board first"}
                            onClick={() => appStore.getState().setStage("timeline")}
                        >
                            Continue to Timeline
                        </Button>
                    </footer>
                </div>
            </section>
        </div>
    );
}
