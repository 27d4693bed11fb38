// The Dashboard: greeting, tools, the project to continue, figures, the chart of projects started and the recent
// projects.

import { useState } from "react";
import { useStore } from "zustand";
import { appStore } from "../../store/instance";
import { formatAge, projectProgress, type ProjectSummary } from "../../project/summary";
import { useNow } from "../shell/useNow";
import { Button, Chip, Eyebrow, Progress, Thumbnail, Warning, cx } from "../shell/kit";
import {
    chartScale,
    chartSubtitle,
    continueAndUpNext,
    figures,
    greeting,
    isExported,
    kindOf,
    libraryLine,
    monthBars,
    plural,
    shownTitle,
    toggleChip,
    TOOLS,
    type Tool,
    type ToolKind,
} from "./dashboardModel";

const KIND_COLOUR: Record<ToolKind, string> = {
    video: "bg-kind-video",
    whiteboard: "bg-kind-whiteboard",
    scenesync: "bg-kind-scenesync",
};

function startTool(tool: Tool) {
    const s = appStore.getState();
    if (tool.kind === "video") void s.newProject({ from: "dashboard" });
    else {
        s.setView(tool.kind === "whiteboard" ? "whiteboard-wizard" : "scenesync-wizard");
        appStore.setState({ wizardReturnTo: "dashboard" });
    }
}

export function Dashboard() {
    const summaries = useStore(appStore, (s) => s.summaries);
    const libraryError = useStore(appStore, (s) => s.libraryError);
    const creating = useStore(appStore, (s) => s.creatingProject);
    const libraryInfo = useStore(appStore, (s) => s.libraryInfo);
    const now = useNow();
    const [chip, setChip] = useState<ToolKind | "all">("all");
    const { current, next } = continueAndUpNext(summaries);
    const [openError, setOpenError] = useState<string | undefined>();
    const open = (s: ProjectSummary) => {
        setOpenError(undefined);
        appStore
            .getState()
            .openProject(s.id)
            .catch((e: unknown) =>
                setOpenError(`Could not open “${shownTitle(s)}”: ${e instanceof Error ? e.message : String(e)}`),
            );
    };
    const bars = monthBars(summaries, new Date(now));
    const top = chartScale(Math.max(0, ...bars.map((b) => b.total)));
    const recent = summaries.filter((s) => chip === "all" || kindOf(s) === chip).slice(0, 8);
    const chosenTool = TOOLS.find((t) => t.kind === chip);

    return (
        <div
            className="mx-auto flex max-w-6xl flex-col gap-8 p-8"
            data-screen="dashboard"
            data-library={libraryInfo ? "yes" : "no"}
        >
            <header>
                <Eyebrow>Dashboard</Eyebrow>
                <h1 className="font-display mt-1 text-3xl font-semibold">{greeting(new Date(now).getHours())}</h1>
                <p className="mt-1 text-muted" id="library-line">
                    {libraryLine(summaries)}
                </p>
                {libraryError && (
                    <div className="mt-3">
                        <Warning>{libraryError}</Warning>
                    </div>
                )}
                {openError && (
                    <div className="mt-3">
                        <Warning>{openError}</Warning>
                    </div>
                )}
            </header>

            <section className="grid grid-cols-3 gap-4">
                {TOOLS.map((tool) => {
                    const mine = summaries.filter((s) => kindOf(s) === tool.kind);
                    return (
                        <article
                            key={tool.kind}
                            className="flex flex-col gap-3 rounded-xl border border-border bg-surface p-5"
                            data-tool={tool.kind}
                        >
                            <div className={cx("h-1.5 w-10 rounded-full", KIND_COLOUR[tool.kind])} />
                            <h2 className="font-display text-lg font-semibold">{tool.label}</h2>
                            <p className="flex-1 text-sm text-muted">{tool.blurb}</p>
                            <div className="flex items-center justify-between">
                                <Button
                                    tone="primary"
                                    disabled={tool.kind === "video" && creating}
                                    onClick={() => startTool(tool)}
                                >
                                    New
                                </Button>
                                <button
                                    type="button"
                                    className="text-sm text-muted hover:text-fg"
                                    onClick={() => appStore.getState().setView(tool.home)}
                                >
                                    {mine.length === 0
                                        ? "Open"
                                        : `${plural(mine.length, "project")} · ${mine.filter(isExported).length} exported`}
                                </button>
                            </div>
                        </article>
                    );
                })}
            </section>

            {current && (
                <section className={cx("grid gap-4", next.length > 0 ? "grid-cols-[2fr_1fr]" : "grid-cols-1")}>
                    <button
                        type="button"
                        onClick={() => open(current)}
                        className="flex gap-4 rounded-xl border border-border bg-surface p-4 text-left hover:shadow-[var(--shadow-lift)]"
                    >
                        <Thumbnail summary={current} className="w-56 shrink-0" />
                        <div className="flex min-w-0 flex-1 flex-col gap-1">
                            <Eyebrow>Continue where you left off</Eyebrow>
                            <div className="text-xs text-muted">
                                {TOOLS.find((t) => t.kind === kindOf(current))!.label}
                            </div>
                            <div className="truncate font-display text-xl font-semibold">{shownTitle(current)}</div>
                            <div className="text-sm text-muted">
                                Next: {projectProgress(current).next} · {formatAge(current.updatedAt, now)}
                            </div>
                            <div className="mt-auto">
                                <Progress value={projectProgress(current).progress} />
                            </div>
                        </div>
                    </button>
                    {next.length > 0 && (
                        <div className="rounded-xl border border-border bg-surface p-4">
                            <Eyebrow>Up next</Eyebrow>
                            <ul className="mt-2 flex flex-col gap-1">
                                {next.map((s) => (
                                    <li key={s.id}>
                                        <button
                                            type="button"
                                            onClick={() => open(s)}
                                            className="w-full rounded-lg px-2 py-1.5 text-left hover:bg-surface-2"
                                        >
                                            <div className="truncate text-sm font-medium">{shownTitle(s)}</div>
                                            <div className="text-xs text-muted">{projectProgress(s).next}</div>
                                        </button>
                                    </li>
                                ))}
                            </ul>
                        </div>
                    )}
                </section>
            )}

            {summaries.length > 0 && (
                <section className="grid grid-cols-4 gap-4">
                    {figures(summaries).map((f) => (
                        <div key={f.label} className="rounded-xl border border-border bg-surface p-4">
                            <div className="text-xs text-muted">{f.label}</div>
                            <div className="font-display mt-1 text-2xl font-semibold">{f.value}</div>
                            <div className="text-xs text-muted">{f.note}</div>
                        </div>
                    ))}
                </section>
            )}

            <section className="rounded-xl border border-border bg-surface p-5">
                <h2 className="font-display text-lg font-semibold">Projects started</h2>
                <p className="text-sm text-muted">{chartSubtitle(bars)}</p>
                <div className="mt-4 flex h-40 items-end gap-6">
                    {bars.map((b) => (
                        <div
                            key={b.name}
                            className="flex h-full flex-1 flex-col items-center gap-1"
                            aria-label={b.label}
                            role="img"
                            title={
                                b.total
                                    ? [
                                          plural(b.total, "project"),
                                          ...TOOLS.filter((t) => b.counts[t.kind] > 0).map(
                                              (t) => `${b.counts[t.kind]} ${t.label}`,
                                          ),
                                      ].join("\n")
                                    : undefined
                            }
                        >
                            <div className="flex w-full flex-1 flex-col justify-end">
                                <div
                                    className="flex w-full flex-col-reverse overflow-hidden rounded-md"
                                    style={{ height: b.total ? `${Math.max(3, (b.total / top) * 100)}%` : 0 }}
                                >
                                    {TOOLS.map(
                                        (t) =>
                                            b.counts[t.kind] > 0 && (
                                                <div
                                                    key={t.kind}
                                                    className={KIND_COLOUR[t.kind]}
                                                    style={{ flex: b.counts[t.kind] }}
                                                />
                                            ),
                                    )}
                                </div>
                            </div>
                            <div className="text-xs text-muted">{b.name}</div>
                        </div>
                    ))}
                </div>
            </section>

            <section>
                <h2 className="font-display text-lg font-semibold">Recent projects</h2>
                <p className="text-sm text-muted">The last few you worked on, in any tool.</p>
                <div className="mt-3 flex gap-2">
                    <Chip active={chip === "all"} onClick={() => setChip("all")} count={summaries.length}>
                        All
                    </Chip>
                    {TOOLS.map((t) => (
                        <Chip
                            key={t.kind}
                            active={chip === t.kind}
                            onClick={() => setChip(toggleChip(chip, t.kind))}
                            count={summaries.filter((s) => kindOf(s) === t.kind).length}
                        >
                            {t.label}
                        </Chip>
                    ))}
                </div>
                {recent.length === 0 ? (
                    <div className="mt-4 rounded-xl border border-dashed border-border p-8 text-center text-sm text-muted">
                        {summaries.length === 0 || !chosenTool ? (
                            "Nothing here yet. Your projects will show up as you create them."
                        ) : (
                            <div className="flex flex-col items-center gap-3">
                                <span>No {chosenTool.noun}s yet.</span>
                                <Button onClick={() => startTool(chosenTool)}>New {chosenTool.noun}</Button>
                            </div>
                        )}
                    </div>
                ) : (
                    <div className="mt-4 grid grid-cols-4 gap-4">
                        {recent.map((s) => {
                            const tool = TOOLS.find((t) => t.kind === kindOf(s))!;
                            const p = projectProgress(s);
                            return (
                                <button
                                    key={s.id}
                                    type="button"
                                    onClick={() => open(s)}
                                    className="flex flex-col gap-2 rounded-xl border border-border bg-surface p-3 text-left hover:shadow-[var(--shadow-lift)]"
                                    data-project={s.id}
                                >
                                    <Thumbnail summary={s} />
                                    <div className="flex items-center gap-2 text-xs text-muted">
                                        <span>{tool.label}</span>
                                        <span
                                            className={cx(
                                                "h-1.5 w-1.5 rounded-full",
                                                p.ready ? "bg-success" : "bg-muted",
                                            )}
                                        />
                                        <span>{p.label}</span>
                                    </div>
                                    <div className="truncate font-medium">{shownTitle(s)}</div>
                                    <div className="text-xs text-muted">
                                        {s.damaged
                                            ? s.damaged
                                            : `${s.sceneCount} ${tool.unit} · ${formatAge(s.updatedAt, now)}`}
                                    </div>
                                </button>
                            );
                        })}
                    </div>
                )}
            </section>
        </div>
    );
}
