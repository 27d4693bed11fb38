// The Doodle Maker's home: what it does, the totals, the three steps and the list of doodle videos.
import { useState } from "react";
import { useStore } from "zustand";
import { appStore } from "../../store/instance";
import { clock } from "../home/dashboardModel";
import { Button, Chip, Eyebrow, Warning } from "../shell/kit";
import { doodleDefaults } from "../../plan/board/doodle";
import {
    doodleState,
    doodleVideos,
    filterCount,
    FILTERS,
    HOME_LINE,
    HOME_STEPS,
    HOME_TITLE,
    type Filter,
} from "./doodleScreens";

/** A new doodle video: a project with the doodle defaults, in the doodle wizard. */
export async function newDoodle(): Promise<void> {
    const s = appStore.getState();
    const back = s.view === "dashboard" || s.wizardReturnTo === "dashboard" ? "dashboard" : "whiteboard";
    await s.newProject({ origin: "whiteboard", view: "whiteboard-wizard" });
    const p = appStore.getState().project;
    if (p) appStore.setState({ project: doodleDefaults(p), wizardReturnTo: back });
}

const day = (ms: number) => new Date(ms).toLocaleDateString();

export function DoodleHome() {
    const summaries = useStore(appStore, (s) => s.summaries);
    const [filter, setFilter] = useState<Filter>("All");
    const [asking, setAsking] = useState<string | undefined>();
    const [error, setError] = useState<string | undefined>();
    const videos = doodleVideos(summaries);
    const shown = videos.filter((v) => filter === "All" || doodleState(v) === filter);
    const exported = videos.filter((v) => v.renderedAt).length;
    const runtime = videos.reduce((a, v) => a + v.narrationMs, 0);
    const remove = async (id: string) => {
        setAsking(undefined);
        try {
            await appStore.getState().deleteProject(id);
        } catch (e) {
            setError(e instanceof Error ? e.message : String(e));
        }
    };
    return (
        <div className="mx-auto flex max-w-6xl flex-col gap-6 p-8" data-screen="doodle-home">
            <header className="flex items-start justify-between gap-6">
                <div>
                    <Eyebrow>Doodle</Eyebrow>
                    <h1 className="font-display mt-1 text-3xl font-semibold">{HOME_TITLE}</h1>
                    <p className="mt-1 text-muted">{HOME_LINE}</p>
                </div>
                <Button tone="primary" id="new-doodle" onClick={() => void newDoodle()}>
                    New doodle video
                </Button>
            </header>
            <section className="grid grid-cols-3 gap-4">
                {[
                    ["Videos", String(videos.length)],
                    ["Exported", String(exported)],
                    ["Runtime", clock(runtime)],
                ].map(([label, value]) => (
                    <div key={label} className="rounded-xl border border-border bg-surface p-4">
                        <div className="text-sm text-muted">{label}</div>
                        <div className="font-display text-2xl font-semibold">{value}</div>
                    </div>
                ))}
            </section>
            <ol className="grid grid-cols-3 gap-4">
                {HOME_STEPS.map((step, i) => (
                    <li key={step} className="rounded-xl border border-border bg-surface p-4 text-sm">
                        <span className="mr-2 font-semibold">{i + 1}</span>
                        {step}
                    </li>
                ))}
            </ol>
            <nav className="flex flex-wrap gap-2" aria-label="Filters">
                {FILTERS.map((f) => (
                    <Chip key={f} active={filter === f} onClick={() => setFilter(f)}>
                        {f} {filterCount(videos, f)}
                    </Chip>
                ))}
            </nav>
            {error && <Warning>{error}</Warning>}
            <ul className="grid grid-cols-2 gap-4 lg:grid-cols-3" id="doodle-list">
                {shown.map((v) => (
                    <li
                        key={v.id}
                        className="flex flex-col gap-2 rounded-xl border border-border bg-surface p-4"
                        data-doodle={v.id}
                    >
                        <div className="text-xs uppercase text-muted">{doodleState(v)}</div>
                        <button
                            type="button"
                            className="text-left font-semibold hover:underline"
                            onClick={() => void appStore.getState().openProject(v.id)}
                        >
                            {v.title.trim() || "Untitled video"}
                        </button>
                        <div className="text-sm text-muted">
                            {v.sceneCount} boards · {clock(v.narrationMs)} ·{" "}
                            {v.renderedAt ? `Exported ${day(v.renderedAt)}` : `Edited ${day(v.updatedAt)}`}
                        </div>
                        {asking === v.id ? (
                            <div className="flex flex-col gap-2 text-sm">
                                <strong>Delete “{v.title.trim() || "Untitled video"}”?</strong>
                                <span className="text-muted">
                                    Its folder and renders are removed from disk. This cannot be undone.
                                </span>
                                <div className="flex gap-2">
                                    <Button tone="danger" onClick={() => void remove(v.id)}>
                                        Delete
                                    </Button>
                                    <Button onClick={() => setAsking(undefined)}>Cancel</Button>
                                </div>
                            </div>
                        ) : (
                            <Button tone="ghost" onClick={() => setAsking(v.id)}>
                                Delete
                            </Button>
                        )}
                    </li>
                ))}
            </ul>
        </div>
    );
}
