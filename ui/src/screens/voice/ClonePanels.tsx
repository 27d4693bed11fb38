// Cloning: the ZeriTTS voice-clone engine's status and custom voices, and AI33's cloned voices.

import { useCallback, useEffect, useState, type ReactNode } from "react";
import { ai33Clone, inWindow, zeriClone } from "../../bridge/api";
import { dialogs } from "../../bridge/dialogs";
import { Button, Warning } from "../shell/kit";
import { zeriPanel, type Voice, type ZeriStatus } from "./voiceModel";
import { DESKTOP_ONLY } from "./voicing";
import { patchVoice } from "./editVoice";

const INPUT = "rounded-lg border border-border bg-surface px-2 py-1";

function errorText(e: unknown): string {
    return e instanceof Error ? e.message : String(e);
}

function asVoice(answer: unknown): Voice | undefined {
    const r = answer as Partial<Record<keyof Voice, unknown>> | null;
    if (!r || typeof r.shortName !== "string") return undefined;
    const text = (v: unknown) => (typeof v === "string" ? v : "");
    return { shortName: r.shortName, friendly: text(r.friendly), gender: text(r.gender), locale: text(r.locale) };
}

/** Runs one clone action with a busy text; answers false (after showing the error) when it failed. */
function useAction() {
    const [busy, setBusy] = useState<string | undefined>();
    const [error, setError] = useState<string | undefined>();
    const act = useCallback(async (label: string, fn: () => Promise<unknown>): Promise<boolean> => {
        setError(undefined);
        if (!inWindow()) {
            setError(DESKTOP_ONLY);
            return false;
        }
        setBusy(label);
        try {
            await fn();
            return true;
        } catch (e) {
            setError(errorText(e));
            return false;
        } finally {
            setBusy(undefined);
        }
    }, []);
    return { busy, error, setError, act };
}

function Panel({ title, children }: { title: string; children: ReactNode }) {
    return (
        <section className="flex flex-col gap-2 rounded-lg border border-border p-3">
            <h4 className="text-sm font-medium">{title}</h4>
            {children}
        </section>
    );
}

async function pickSample(title: string, extensions: string[]): Promise<string | undefined> {
    const picked = await dialogs.open({ title, filters: [{ name: "Audio", extensions }] });
    return typeof picked === "string" ? picked : undefined;
}

export function ZeriClonePanels({
    language,
    labelOf,
    chosen,
    voices,
    onChanged,
    onVoices,
    onTrouble,
}: {
    language: string;
    labelOf: (id: string) => string;
    chosen: string;
    voices: Voice[];
    onChanged: () => void;
    onVoices: (voices: Voice[]) => void;
    /** Told whether the status panel shows that ZeriTTS cannot be used (then it alone says why). */
    onTrouble?: (trouble: boolean) => void;
}) {
    const [status, setStatus] = useState<ZeriStatus | undefined>();
    const [name, setName] = useState("");
    const { busy, error, setError, act } = useAction();
    const check = useCallback(() => {
        if (!inWindow()) return;
        zeriClone
            .status()
            .then((s) => setStatus((s ?? {}) as ZeriStatus))
            .catch((e: unknown) => setStatus({ reachable: true, error: errorText(e) }));
    }, []);
    useEffect(check, [check, language]);
    const after = async (label: string, fn: () => Promise<unknown>) => {
        await act(label, fn);
        check();
        onChanged();
    };
    const panel = status ? zeriPanel(status, language, labelOf) : undefined;
    const trouble = panel?.kind === "error" || panel?.kind === "unreachable";
    useEffect(() => onTrouble?.(trouble), [onTrouble, trouble]);
    const lang = labelOf(language);
    const chosenVoice = voices.find((v) => v.shortName === chosen);
    const addVoice = (answer: unknown) => {
        const made = asVoice(answer);
        if (!made) return;
        onVoices([made, ...voices.filter((v) => v.shortName !== made.shortName)]);
        patchVoice({ name: made.shortName });
    };
    const fromClip = async () => {
        if (!name.trim()) return setError("Give the voice a name first.");
        const path = await pickSample("Pick a voice sample", ["wav", "mp3", "flac", "ogg"]);
        if (!path) return;
        await act("Encoding…", async () => addVoice(await zeriClone.save(name.trim(), { audioPath: path }, language)));
        setName("");
    };
    const remove = async () => {
        if (!chosenVoice) return;
        const ok = await dialogs.confirm(
            `Delete the custom voice “${chosenVoice.friendly || chosen}” from ZeriTTS? This cannot be undone, and any project still using it will stop speaking.`,
            { title: "Delete the custom voice?", kind: "warning", okLabel: "Delete", cancelLabel: "Cancel" },
        );
        if (!ok) return;
        const done = await act("Deleting…", () => zeriClone.delete(chosen, language));
        if (!done) return;
        onVoices(voices.filter((v) => v.shortName !== chosen));
        patchVoice({ name: "" });
    };
    return (
        <div className="flex flex-col gap-2" data-panel="zeri-clone">
            {panel?.kind === "unreachable" && (
                <Panel title="ZeriTTS is not reachable">
                    <p className="text-xs text-muted">
                        Open the ZeriTTS app, switch its API server on under Settings → API, and copy its key into
                        Settings here.
                    </p>
                    <div>
                        <Button onClick={check}>Check again</Button>
                    </div>
                </Panel>
            )}
            {panel?.kind === "error" && (
                <Panel title="ZeriTTS">
                    <Warning>{panel.error}</Warning>
                    <div>
                        <Button onClick={check}>Check again</Button>
                    </div>
                </Panel>
            )}
            {panel?.kind === "download" && (
                <Panel title={panel.title}>
                    <p className="text-xs text-muted">
                        {busy
                            ? "Downloading the language model and its 26 preset voices. This takes a few minutes; keep ZeriTTS open."
                            : "A one-time download of about 200MB, which includes the 26 preset voices."}
                    </p>
                    <div>
                        <Button
                            disabled={!!busy}
                            onClick={() => void after("Downloading…", () => zeriClone.download(language, true))}
                        >
                            {busy ?? "Download"}
                        </Button>
                    </div>
                </Panel>
            )}
            {panel?.kind === "load" && (
                <Panel title={panel.title}>
                    <p className="text-xs text-muted">
                        It loads by itself on the first cloned narration. Loading it now saves that wait. Only one
                        language is loaded at a time, so switching unloads the other.
                    </p>
                    <div>
                        <Button
                            disabled={!!busy}
                            onClick={() => void after("Loading…", () => zeriClone.load(language))}
                        >
                            {busy ?? `Load ${lang}`}
                        </Button>
                    </div>
                </Panel>
            )}
            {panel?.kind === "ready" && (
                <Panel title={panel.title}>
                    <div>
                        <Button
                            disabled={!!busy}
                            onClick={() => void after("Fetching presets…", () => zeriClone.downloadPresets(language))}
                        >
                            {busy ?? "All presets"}
                        </Button>
                    </div>
                </Panel>
            )}
            {panel?.kind !== "unreachable" && (
                <Panel title={`New custom voice · ${lang}`}>
                    <input
                        aria-label="Custom voice name"
                        className={INPUT}
                        value={name}
                        placeholder="Name"
                        onChange={(e) => setName(e.target.value)}
                    />
                    <p className="text-xs text-muted">
                        A clean 5–15 second clip of one speaker works best (WAV, MP3, FLAC or OGG). The voice belongs to
                        this language and is selected when it is ready.
                    </p>
                    <div className="flex gap-2">
                        <Button disabled={!!busy} onClick={() => void fromClip()}>
                            {busy === "Encoding…" ? busy : "Pick sample"}
                        </Button>
                        {chosenVoice?.locale === "custom" && (
                            <Button tone="danger" disabled={!!busy} onClick={() => void remove()}>
                                Delete selected
                            </Button>
                        )}
                    </div>
                    {chosen && !chosen.startsWith("preset:") && (
                        <div className="flex items-center gap-2 text-xs text-muted">
                            <span>Faster narration: save “{chosen}” as a custom voice.</span>
                            <Button
                                disabled={!!busy}
                                onClick={() =>
                                    void act("Encoding…", async () =>
                                        addVoice(await zeriClone.save(chosen, { storeVoice: chosen }, language)),
                                    )
                                }
                            >
                                Save as custom
                            </Button>
                        </div>
                    )}
                </Panel>
            )}
            {error && <Warning>{error}</Warning>}
        </div>
    );
}

export function Ai33ClonePanel({
    chosen,
    voices,
    onVoices,
}: {
    chosen: string;
    voices: Voice[];
    onVoices: (voices: Voice[]) => void;
}) {
    const [name, setName] = useState("");
    const { busy, error, setError, act } = useAction();
    const clone = async () => {
        if (!name.trim()) return setError("Give the voice a name first.");
        const path = await pickSample("Pick a voice sample", [
            "mp3",
            "wav",
            "m4a",
            "aac",
            "ogg",
            "opus",
            "flac",
            "webm",
        ]);
        if (!path) return;
        const done = await act("Cloning…", async () => {
            const made = asVoice(await ai33Clone.create(name.trim(), path));
            if (!made) return;
            onVoices([made, ...voices.filter((v) => v.shortName !== made.shortName)]);
            patchVoice({ name: made.shortName });
        });
        if (done) setName("");
    };
    const remove = async () => {
        const ok = await dialogs.confirm(
            "Delete this cloned voice from your AI33 account? This cannot be undone, and any project still using it will stop speaking.",
            { title: "Delete the cloned voice?", kind: "warning", okLabel: "Delete", cancelLabel: "Cancel" },
        );
        if (!ok) return;
        if (!(await act("Deleting…", () => ai33Clone.delete(chosen)))) return;
        onVoices(voices.filter((v) => v.shortName !== chosen));
        patchVoice({ name: "" });
    };
    return (
        <Panel title="Clone a new voice">
            <input
                aria-label="Cloned voice name"
                className={INPUT}
                value={name}
                placeholder="Name"
                onChange={(e) => setName(e.target.value)}
            />
            <p className="text-xs text-muted">
                {busy === "Cloning…"
                    ? "Uploading the sample and fitting the voice — this can take a minute."
                    : "One clear recording, up to 10MB. The new voice is selected as soon as it is ready."}
            </p>
            <div className="flex gap-2">
                <Button disabled={!!busy} onClick={() => void clone()}>
                    {busy === "Cloning…" ? busy : "Pick sample"}
                </Button>
                {chosen.startsWith("clone_") && (
                    <Button tone="danger" disabled={!!busy} onClick={() => void remove()}>
                        Delete selected
                    </Button>
                )}
            </div>
            {error && <Warning>{error}</Warning>}
        </Panel>
    );
}
