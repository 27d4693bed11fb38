// The list of narrated-video projects: status chips, search, sort, grid or list, opening and deleting.

import { countText } from "../../project/countText";
import { useState } from "react";
import { useStore } from "zustand";
import { dialogs } from "../../bridge/dialogs";
import { appStore } from "../../store/instance";
import { KEYS } from "../../store/storage";
import {
    formatAge,
    formatLength,
    projectProgress,
    STATUS_TEXT,
    type ProjectSummary,
    type Status,
} from "../../project/summary";
import { findStyle } from "../../tables/styles";
import { useNow } from "../shell/useNow";
import { Button, Chip, Eyebrow, Progress, Thumbnail, Warning, cx } from "../shell/kit";
import {
    listHeader,
    listProjects,
    shownTitle,
    SORTS,
    STATUS_ORDER,
    statusCounts,
    toggleChip,
    type SortKey,
} from "./dashboardModel";

const DAMAGED_NOTE = "Part of this project could not be read, so some of its details are missing here:";

function styleLabel(s: ProjectSummary): string | undefined {
    return s.customStyleLabel ?? findStyle(s.imageStyle)?.label;
}

async function askDelete(s: ProjectSummary, layout: "grid" | "list") {
    const title = shownTitle(s);
    const ok =
        layout === "grid"
            ? await dialogs.confirm(
                  "Its folder, audio, visuals and renders are removed from disk. This cannot be undone.",
                  {
                      title: `Delete “${title}”?`,
                      kind: "warning",
                      okLabel: "Delete",
                      cancelLabel: "Cancel",
                  },
              )
            : await dialogs.confirm(`Delete “${title}” and all its media? This cannot be undone.`, {
                  title: "Delete project",
                  kind: "warning",
                  okLabel: "Delete",
                  cancelLabel: "Cancel",
              });
    if (ok) await appStore.getState().deleteProject(s.id);
}

/** Why an entry is marked damaged, and why it could not be opened. */
function EntryNotes({ s, error }: { s: ProjectSummary; error: string | undefined }) {
    if (!s.damaged && !error) return null;
    return (
        <div className="flex flex-col gap-1 text-xs text-danger">
            {s.damaged && (
                <p data-damaged={s.id}>
                    {DAMAGED_NOTE} {s.damaged}.
                </p>
            )}
            {error && (
                <p role="alert" data-open-error={s.id}>
                    Could not open it: {error}
                </p>
            )}
        </div>
    );
}

export function ProjectList() {
    const summaries = useStore(appStore, (s) => s.summaries);
    const loading = useStore(appStore, (s) => s.loadingLibrary);
    const libraryError = useStore(appStore, (s) => s.libraryError);
    const creating = useStore(appStore, (s) => s.creatingProject);
    const now = useNow();
    const [status, setStatus] = useState<Status | "all">("all");
    const [search, setSearch] = useState("");
    const [sort, setSort] = useState<SortKey>("edited");
    const [layout, setLayoutState] = useState<"grid" | "list">(() => appStore.prefs.projectsLayout());
    const [opening, setOpening] = useState<string | undefined>();
    const [openError, setOpenError] = useState<{ id: string; message: string } | undefined>();
    const setLayout = (l: "grid" | "list") => {
        appStore.prefs.set(KEYS.projectsLayout, l);
        setLayoutState(l);
    };
    const videos = summaries.filter((s) => !s.origin);
    const shown = listProjects(summaries, { status, search, sort });
    const counts = statusCounts(summaries);
    const open = async (s: ProjectSummary) => {
        if (opening) return;
        setOpening(s.id);
        setOpenError(undefined);
        try {
            await appStore.getState().openProject(s.id);
        } catch (e) {
            setOpenError({ id: s.id, message: e instanceof Error ? e.message : String(e) });
        } finally {
            setOpening(undefined);
        }
    };
    const newProject = () => void appStore.getState().newProject({ from: "projects" });

    return (
        <div className="mx-auto flex max-w-6xl flex-col gap-6 p-8" data-screen="projects">
            <header className="flex items-end justify-between">
                <div>
                    <Eyebrow>Library</Eyebrow>
                    <h1 className="font-display mt-1 text-3xl font-semibold">Projects</h1>
                    <p className="mt-1 text-muted">{listHeader(summaries)}</p>
                </div>
                <Button tone="primary" disabled={creating} onClick={newProject}>
                    New project
                </Button>
            </header>
            {libraryError && <Warning>{libraryError}</Warning>}
            <div className="flex flex-wrap items-center gap-2">
                <Chip active={status === "all"} onClick={() => setStatus("all")} count={videos.length}>
                    All
                </Chip>
                {STATUS_ORDER.map((st) => (
                    <Chip
                        key={st}
                        active={status === st}
                        onClick={() => setStatus(toggleChip(status, st))}
                        count={counts[st]}
                    >
                        {STATUS_TEXT[st].label}
                    </Chip>
                ))}
                <div className="flex-1" />
                <div className="relative">
                    <input
                        value={search}
                        onChange={(e) => setSearch(e.target.value)}
                        placeholder="Search projects…"
                        className="w-56 rounded-lg border border-border bg-surface px-3 py-1.5 text-sm"
                    />
                    {search && (
                        <button
                            type="button"
                            aria-label="Clear search"
                            title="Clear search"
                            className="absolute top-1.5 right-2 text-muted"
                            onClick={() => setSearch("")}
                        >
                            ×
                        </button>
                    )}
                </div>
                <select
                    value={sort}
                    onChange={(e) => setSort(e.target.value as SortKey)}
                    className="rounded-lg border border-border bg-surface px-2 py-1.5 text-sm"
                    aria-label="Sort"
                >
                    {SORTS.map((s) => (
                        <option key={s.key} value={s.key}>
                            {s.label}
                        </option>
                    ))}
                </select>
                <Button
                    tone={layout === "grid" ? "plain" : "ghost"}
                    aria-label="Grid view"
                    title="Grid view"
                    onClick={() => setLayout("grid")}
                >
                    ▦
                </Button>
                <Button
                    tone={layout === "list" ? "plain" : "ghost"}
                    aria-label="List view"
                    title="List view"
                    onClick={() => setLayout("list")}
                >
                    ☰
                </Button>
            </div>

            {loading && videos.length === 0 ? (
                <div className="grid grid-cols-3 gap-4">
                    {Array.from({ length: 6 }, (_, i) => (
                        <div key={i} className="h-56 animate-pulse rounded-xl bg-surface-2" />
                    ))}
                </div>
            ) : videos.length === 0 ? (
                <div
                    className="flex flex-col items-center gap-3 rounded-xl border border-dashed border-border p-12 text-center"
                    data-empty="projects"
                >
                    <h2 className="font-display text-xl font-semibold">No projects yet</h2>
                    <p className="max-w-md text-sm text-muted">
                        Start one by pasting a script — it is saved to your library automatically as you work.
                    </p>
                    <Button tone="primary" disabled={creating} onClick={newProject}>
                        New project
                    </Button>
                    <button
                        type="button"
                        className="text-xs text-muted underline"
                        onClick={() => appStore.getState().setView("settings")}
                    >
                        Change where projects are stored in Settings.
                    </button>
                </div>
            ) : shown.length === 0 ? (
                <div className="flex flex-col items-center gap-2 rounded-xl border border-dashed border-border p-12 text-center">
                    <h2 className="font-display text-xl font-semibold">No projects match</h2>
                    <p className="text-sm text-muted">Try another search or status.</p>
                    <Button
                        onClick={() => {
                            setSearch("");
                            setStatus("all");
                        }}
                    >
                        Clear filters
                    </Button>
                </div>
            ) : layout === "grid" ? (
                <div className="grid grid-cols-3 gap-4">
                    {shown.map((s) => {
                        const p = projectProgress(s);
                        return (
                            <article
                                key={s.id}
                                className="group relative flex flex-col gap-2 rounded-xl border border-border bg-surface p-3"
                                data-project={s.id}
                            >
                                <button
                                    type="button"
                                    disabled={!!opening}
                                    onClick={() => void open(s)}
                                    className="flex flex-col gap-2 text-left"
                                >
                                    <div className="relative">
                                        <Thumbnail summary={s} />
                                        <span
                                            className={cx(
                                                "absolute top-1.5 left-1.5 rounded px-1.5 py-0.5 text-[10px] text-white",
                                                s.damaged ? "bg-danger" : "bg-black/60",
                                            )}
                                        >
                                            {p.label}
                                        </span>
                                        {opening === s.id && (
                                            <span
                                                className="absolute inset-0 flex items-center justify-center bg-black/30 text-white"
                                                aria-label="Opening"
                                            >
                                                …
                                            </span>
                                        )}
                                    </div>
                                    <div className="truncate font-medium">{shownTitle(s)}</div>
                                    {!s.damaged && (
                                        <div className="flex gap-2 text-xs text-muted">
                                            <span>{countText(s.sceneCount, "scene")}</span>
                                            <span>{formatLength(s.narrationMs)}</span>
                                            {styleLabel(s) && <span>{styleLabel(s)}</span>}
                                        </div>
                                    )}
                                    <Progress value={p.progress} />
                                    {s.updatedAt > 0 && (
                                        <div className="text-xs text-muted">Edited {formatAge(s.updatedAt, now)}</div>
                                    )}
                                </button>
                                <EntryNotes s={s} error={openError?.id === s.id ? openError.message : undefined} />
                                <button
                                    type="button"
                                    title="Delete project"
                                    aria-label="Delete project"
                                    onClick={() => void askDelete(s, "grid")}
                                    className="absolute top-4 right-4 hidden rounded bg-black/60 px-1.5 text-xs text-white group-hover:block"
                                >
                                    ✕
                                </button>
                            </article>
                        );
                    })}
                </div>
            ) : (
                <ul className="flex flex-col divide-y divide-border rounded-xl border border-border bg-surface">
                    {shown.map((s) => (
                        <li key={s.id} className="flex items-center gap-4 p-3" data-project={s.id}>
                            <button
                                type="button"
                                disabled={!!opening}
                                onClick={() => void open(s)}
                                className="flex flex-1 items-center gap-4 text-left"
                            >
                                <Thumbnail summary={s} className="w-28 shrink-0" />
                                <div className="min-w-0 flex-1">
                                    <div className="truncate font-medium">{shownTitle(s)}</div>
                                    {!s.damaged && (
                                        <div className="text-xs text-muted">
                                            {countText(s.sceneCount, "scene")} · {formatLength(s.narrationMs)}
                                            {styleLabel(s) ? ` · ${styleLabel(s)}` : ""}
                                        </div>
                                    )}
                                    <EntryNotes s={s} error={openError?.id === s.id ? openError.message : undefined} />
                                </div>
                                <span className={cx("text-xs", s.damaged && "text-danger")}>
                                    {projectProgress(s).label}
                                </span>
                                <div className="w-32">
                                    <Progress value={projectProgress(s).progress} />
                                </div>
                                <span className={cx("w-28 text-xs text-muted")}>
                                    {s.updatedAt > 0 ? formatAge(s.updatedAt, now) : ""}
                                </span>
                            </button>
                            <Button
                                tone="ghost"
                                title="Delete project"
                                aria-label="Delete project"
                                onClick={() => void askDelete(s, "list")}
                            >
                                ✕
                            </Button>
                        </li>
                    ))}
                </ul>
            )}
        </div>
    );
}
