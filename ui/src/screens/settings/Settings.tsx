// The Settings view: where the library lives, which encoder renders, the service keys, version and updates, and
// help for support, with a side list that follows the scroll.

import { useEffect, useRef, useState, type ReactNode } from "react";
import { useStore } from "zustand";
import { appInfo, gpu, inWindow, support, visuals, type AppInfo } from "../../bridge/api";
import { dialogs, opener } from "../../bridge/dialogs";
import { failureMessage } from "../../bridge/invoke";
import { appStore } from "../../store/instance";
import { Button, Chip, cx, Eyebrow, Warning } from "../shell/kit";
import { KeyRow, Badge } from "./KeyRow";
import { ALL_KEYS, filteredGroups, KEY_TABLE, type KeyFilter } from "./keyTable";
import {
    chooseMove,
    COPIED_MS,
    encoderLines,
    markedSection,
    MOVE_TITLE,
    projectCount,
    supportText,
    type GpuStatus,
} from "./settingsModel";
import { aboutLines } from "../../wiring/updater";
import { updater, useUpdateState } from "../../wiring/updaterInstance";
import { useKeyStatus } from "./useKeyStatus";

const SECTIONS = [
    { id: "library", label: "Project library" },
    { id: "encoding", label: "Video encoding" },
    { id: "keys", label: "API keys" },
    { id: "about", label: "About & updates" },
    { id: "help", label: "Help & support" },
] as const;

export const KEYS_NOTE = "Stored encrypted in your system keyring — never in Lumarro's files or logs.";

function Section({ id, title, lead, children }: { id: string; title: string; lead?: string; children: ReactNode }) {
    return (
        <section id={`settings-${id}`} data-section={id} className="flex flex-col gap-3 scroll-mt-6">
            <h2 className="font-display text-xl font-semibold">{title}</h2>
            {lead && <p className="text-sm text-muted">{lead}</p>}
            {children}
        </section>
    );
}

function Card({ children }: { children: ReactNode }) {
    return <div className="flex flex-col gap-3 rounded-xl border border-border bg-surface p-4">{children}</div>;
}

function Row({ label, children }: { label: string; children: ReactNode }) {
    return (
        <div className="flex gap-4 text-sm">
            <span className="w-36 shrink-0 text-muted">{label}</span>
            <span className="min-w-0 flex-1">{children}</span>
        </div>
    );
}

function LibrarySection() {
    const info = useStore(appStore, (s) => s.libraryInfo) as
        { root: string; defaultRoot?: string; isCustom?: boolean; projectCount?: number } | undefined;
    const summaries = useStore(appStore, (s) => s.summaries);
    const [error, setError] = useState<string>();
    const [busy, setBusy] = useState(false);
    useEffect(() => {
        if (!info) void appStore.getState().refreshLibrary();
    }, [info]);
    const count = info?.projectCount ?? summaries.length;
    const act = async (fn: () => Promise<void>) => {
        setBusy(true);
        setError(undefined);
        try {
            await fn();
        } catch (e) {
            setError(failureMessage(e));
        } finally {
            setBusy(false);
        }
    };
    const change = () =>
        act(async () => {
            const picked = await dialogs.open({ directory: true, title: "Choose a folder for your projects" });
            if (typeof picked !== "string") return;
            const move = await chooseMove(count, (text) =>
                dialogs.confirm(text, { title: MOVE_TITLE, kind: "warning" }),
            );
            await appStore.getState().setLibraryRoot(picked, move);
        });
    return (
        <Card>
            <div className="flex items-center gap-2 text-sm">
                <Badge>{info?.isCustom ? "Custom location" : "Default location"}</Badge>
                <span className="text-muted">{projectCount(count)}</span>
            </div>
            <div data-library-root className="font-mono text-sm break-all">
                {info?.root ?? "Resolving…"}
            </div>
            <div className="flex flex-wrap gap-2">
                {inWindow() && (
                    <Button disabled={busy} onClick={() => void change()}>
                        Change location…
                    </Button>
                )}
                {info?.isCustom && info.defaultRoot && (
                    <Button
                        tone="ghost"
                        disabled={busy}
                        title={`Move back to ${info.defaultRoot}`}
                        onClick={() => void act(() => appStore.getState().setLibraryRoot(info.defaultRoot!, true))}
                    >
                        Reset to default
                    </Button>
                )}
                {info?.root && (
                    <Button
                        tone="ghost"
                        onClick={() => void act(() => opener.revealItemInDir(info.root).then(() => {}))}
                    >
                        Open folder
                    </Button>
                )}
            </div>
            {error && <Warning>{error}</Warning>}
        </Card>
    );
}

function EncodingSection() {
    const [status, setStatus] = useState<GpuStatus>();
    const [asking, setAsking] = useState(false);
    const [error, setError] = useState<string>();
    const ask = async (call: () => Promise<unknown>) => {
        setAsking(true);
        setError(undefined);
        try {
            setStatus((await call()) as GpuStatus);
        } catch (e) {
            setError(failureMessage(e));
        } finally {
            setAsking(false);
        }
    };
    useEffect(() => {
        if (inWindow()) void ask(() => gpu.status(false));
    }, []);
    const lines = encoderLines(status);
    return (
        <Card>
            <Row label="Rendering with">
                <span className="flex flex-wrap items-center gap-2">
                    <Badge tone={lines.badge === "GPU" ? "good" : "plain"}>{lines.badge}</Badge>
                    {asking ? (
                        <span className="text-muted">Testing encoders…</span>
                    ) : (
                        <span data-encoder>
                            {lines.encoder}
                            {lines.codec && <span className="text-muted"> · {lines.codec}</span>}
                        </span>
                    )}
                </span>
            </Row>
            {status && <Row label="Detected">{lines.detected}</Row>}
            {status?.note && <p className="text-sm text-muted">{status.note}</p>}
            {lines.measured && (
                <Row label="Measured (240 frames at 1080×1920)">
                    {lines.measured.hardware} · {lines.measured.cpu}
                </Row>
            )}
            {status && status.tested.length > 0 && (
                <Row label="Tested">
                    <span className="flex flex-wrap gap-2">
                        {status.tested.map((t) => (
                            <Badge key={t.id} tone={t.ok ? "good" : "plain"}>
                                {t.ok ? "✓" : "✗"} {t.label}
                            </Badge>
                        ))}
                    </span>
                </Row>
            )}
            <div className="flex items-center gap-2 text-sm">
                <label htmlFor="encoder-choice" className="text-muted">
                    Encoder
                </label>
                <select
                    id="encoder-choice"
                    value={status?.preference ?? "auto"}
                    disabled={asking || !inWindow()}
                    onChange={(e) => void ask(() => gpu.setPreference(e.target.value))}
                    className="rounded-lg border border-border bg-bg px-2 py-1"
                >
                    {lines.options.map((o) => (
                        <option key={o.id} value={o.id}>
                            {o.label}
                        </option>
                    ))}
                </select>
                <Button tone="ghost" disabled={asking || !inWindow()} onClick={() => void ask(() => gpu.status(true))}>
                    Re-check
                </Button>
            </div>
            {error && <Warning>{error}</Warning>}
        </Card>
    );
}

interface ServerCheck {
    ok: boolean;
    headline: string;
    detail?: string | null;
    warning?: string | null;
}

function ImageServerTest() {
    const [result, setResult] = useState<ServerCheck>();
    const [busy, setBusy] = useState(false);
    const test = async () => {
        setBusy(true);
        try {
            setResult((await visuals.checkImageServer()) as ServerCheck);
        } catch (e) {
            setResult({ ok: false, headline: failureMessage(e) });
        } finally {
            setBusy(false);
        }
    };
    return (
        <div data-image-server-test className="flex flex-col gap-1 rounded-xl border border-dashed border-border p-4">
            <div className="flex items-center gap-2">
                <span className="flex-1 font-medium">Lumarro Image Server</span>
                <Button disabled={busy || !inWindow()} onClick={() => void test()}>
                    Test connection
                </Button>
            </div>
            {result ? (
                <>
                    <p className={cx("text-sm font-medium", result.ok ? "text-emerald-600" : "text-danger")}>
                        {result.headline}
                    </p>
                    {result.detail && <p className="text-sm text-muted">{result.detail}</p>}
                    {result.warning && <p className="text-sm text-amber-600">{result.warning}</p>}
                </>
            ) : (
                <p className="text-sm text-muted">
                    Check that the server is running and the key is right before making images.
                </p>
            )}
        </div>
    );
}

function KeysSection({ keys }: { keys: ReturnType<typeof useKeyStatus> }) {
    const { status, loading, reload } = keys;
    const [filter, setFilter] = useState<KeyFilter>("all");
    const total = KEY_TABLE.length;
    const set = KEY_TABLE.filter((k) => status[k.key]).length;
    const groups = filteredGroups(status, filter);
    return (
        <>
            <p className="text-sm text-muted">{KEYS_NOTE}</p>
            {!inWindow() && <Warning>Keys can only be kept inside the Lumarro desktop application.</Warning>}
            <div className="flex items-center gap-3 text-sm">
                <span data-keys-count>
                    {set} of {total} keys set
                </span>
                <div className="h-1.5 flex-1 overflow-hidden rounded-full bg-surface-2">
                    <div className="h-full rounded-full bg-accent" style={{ width: `${(set / total) * 100}%` }} />
                </div>
            </div>
            <div className="flex gap-2">
                <Chip active={filter === "all"} onClick={() => setFilter("all")}>
                    All
                </Chip>
                <Chip active={filter === "set"} onClick={() => setFilter("set")}>
                    Set
                </Chip>
                <Chip active={filter === "unset"} onClick={() => setFilter("unset")}>
                    Not set
                </Chip>
            </div>
            <p className="text-sm text-muted">
                Murmuro TTS needs no key. ZeriTTS takes the key shown in its Settings → API, and Ollama only needs one
                if you started it with one. You only need keys for the providers you use.
            </p>
            {loading ? (
                <div className="flex flex-col gap-2">
                    {[0, 1, 2].map((i) => (
                        <div key={i} className="h-20 animate-pulse rounded-xl bg-surface-2" />
                    ))}
                    <p className="text-sm text-muted">Loading key status…</p>
                </div>
            ) : groups.length === 0 ? (
                <p className="text-sm text-muted">{filter === "set" ? "No keys set yet." : "Every key is set."}</p>
            ) : (
                groups.map((g) => (
                    <div key={g.group} className="flex flex-col gap-2">
                        <h3 className="flex items-baseline gap-2 font-semibold">
                            {g.group}
                            <span className="text-xs font-normal text-muted">
                                {g.set} of {g.total} set
                            </span>
                        </h3>
                        {g.rows.map((spec) => (
                            <KeyRow key={spec.key} spec={spec} isSet={status[spec.key] === true} onChanged={reload} />
                        ))}
                        {g.group === "AI Images" && status.LUMARRO_IMAGE_URL && <ImageServerTest />}
                    </div>
                ))
            )}
        </>
    );
}

function AboutSection({ info }: { info: AppInfo | undefined }) {
    const state = useUpdateState();
    const lines = aboutLines(state);
    const checked =
        state.checkedAt === undefined
            ? "—"
            : new Date(state.checkedAt).toLocaleString(undefined, { dateStyle: "medium", timeStyle: "short" });
    return (
        <Card>
            <Row label="Version">{info?.version ?? "—"}</Row>
            <Row label="Build">{info?.platform ?? "—"}</Row>
            <Row label="Latest version">{lines.latest}</Row>
            <Row label="Last checked">{checked}</Row>
            <p data-update-status className="text-sm text-muted">
                {lines.status}
            </p>
            <div>
                <Button disabled={state.phase === "checking" || !inWindow()} onClick={() => void updater.check(true)}>
                    Check for updates
                </Button>
            </div>
        </Card>
    );
}

function HelpSection() {
    const [copied, setCopied] = useState(false);
    const [error, setError] = useState<string>();
    const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
    useEffect(() => () => clearTimeout(timer.current), []);
    const attempt = async (fn: () => Promise<void>) => {
        setError(undefined);
        try {
            await fn();
        } catch (e) {
            setError(`Could not do that: ${failureMessage(e)}`);
        }
    };
    const copy = () =>
        attempt(async () => {
            const report = (await support.info()) as string;
            await navigator.clipboard.writeText(supportText(report));
            setCopied(true);
            clearTimeout(timer.current);
            timer.current = setTimeout(() => setCopied(false), COPIED_MS);
        });
    return (
        <Card>
            <div className="flex flex-wrap items-center gap-2">
                <Button disabled={!inWindow()} onClick={() => void copy()}>
                    {copied ? "Copied" : "Copy system info"}
                </Button>
                <Button
                    tone="ghost"
                    disabled={!inWindow()}
                    onClick={() =>
                        void attempt(async () => {
                            await opener.revealItemInDir(await support.logDir());
                        })
                    }
                >
                    Open log folder
                </Button>
            </div>
            {error && <Warning>{error}</Warning>}
        </Card>
    );
}

export function Settings() {
    const [info, setInfo] = useState<AppInfo>();
    const [marked, setMarked] = useState<string>("library");
    const root = useRef<HTMLDivElement>(null);
    useEffect(() => {
        if (inWindow())
            appInfo()
                .then(setInfo)
                .catch(() => undefined);
    }, []);
    useEffect(() => {
        const scroller = root.current?.closest("#view") ?? window;
        const onScroll = () => {
            const box = root.current;
            if (!box) return;
            const view =
                scroller instanceof Element ? scroller.getBoundingClientRect() : { top: 0, height: innerHeight };
            const tops = Array.from(box.querySelectorAll<HTMLElement>("[data-section]")).map((el) => ({
                id: el.dataset.section!,
                top: el.getBoundingClientRect().top - view.top,
            }));
            const atEnd =
                scroller instanceof Element
                    ? scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 2
                    : innerHeight + scrollY >= document.documentElement.scrollHeight - 2;
            const id = markedSection(tops, view.height, atEnd);
            if (id) setMarked(id);
        };
        scroller.addEventListener("scroll", onScroll, { passive: true });
        return () => scroller.removeEventListener("scroll", onScroll);
    }, []);
    const keys = useKeyStatus(ALL_KEYS);
    const set = KEY_TABLE.filter((k) => keys.status[k.key]).length;
    return (
        <div data-screen="settings" ref={root} className="mx-auto flex max-w-5xl gap-8 p-8">
            <nav className="sticky top-8 hidden w-44 shrink-0 self-start md:block" aria-label="Settings sections">
                {SECTIONS.map((s) => (
                    <button
                        key={s.id}
                        type="button"
                        aria-current={marked === s.id ? "true" : undefined}
                        onClick={() =>
                            document.getElementById(`settings-${s.id}`)?.scrollIntoView({ behavior: "smooth" })
                        }
                        className={cx(
                            "block w-full rounded-lg px-3 py-1.5 text-left text-sm",
                            marked === s.id ? "bg-surface-2 font-medium text-fg" : "text-muted hover:text-fg",
                        )}
                    >
                        {s.label}
                        {s.id === "keys" && !keys.loading && (
                            <span className="ml-1 text-xs text-muted">
                                {set}/{KEY_TABLE.length}
                            </span>
                        )}
                    </button>
                ))}
            </nav>
            <div className="flex min-w-0 flex-1 flex-col gap-10">
                <header className="flex items-end gap-4">
                    <div className="flex-1">
                        <Eyebrow>{info ? `Lumarro v${info.version}` : "Preferences"}</Eyebrow>
                        <h1 className="font-display text-3xl font-semibold">Settings</h1>
                        <p className="text-sm text-muted">
                            Where your work is stored, how it renders, and the keys used to generate it.
                        </p>
                    </div>
                    <Button onClick={() => appStore.getState().openOnboarding()}>Setup guide</Button>
                </header>
                <Section id="library" title="Project library">
                    <LibrarySection />
                </Section>
                <Section
                    id="encoding"
                    title="Video encoding"
                    lead="Automatic tests every encoder your GPU offers with a real encode at full export size, then races the winner against the CPU and renders with whichever was faster here. Settings are kept conservative on purpose, so cards a decade old still qualify. Pick one by name to force it."
                >
                    <EncodingSection />
                </Section>
                <Section id="keys" title="API keys">
                    <KeysSection keys={keys} />
                </Section>
                <Section
                    id="about"
                    title="About & updates"
                    lead="Which version this copy is, and whether a newer one is out."
                >
                    <AboutSection info={info} />
                </Section>
                <Section
                    id="help"
                    title="Help & support"
                    lead="Reporting a problem? Copy your system info and paste it into your message. Keys and your account name are left out."
                >
                    <HelpSection />
                </Section>
            </div>
        </div>
    );
}
