// "Preview voice": the chosen voice reads a short sample of the script; the take is reused while nothing changed.

import { useEffect, useRef, useState } from "react";
import { inWindow, mediaUrl, tts } from "../../bridge/api";
import type { Project } from "../../project/document";
import { Button, Warning } from "../shell/kit";
import { failedWith, previewKey, previewSample, previewSource } from "./voiceModel";
import { ttsRequest } from "../../project/speechRequest";
import { DESKTOP_ONLY, type Take } from "./voicing";

type State = "idle" | "making" | "playing" | "ended";

let lastTake: { key: string; path: string } | undefined;

export function VoicePreview({ project, onStage = false }: { project: Project; onStage?: boolean }) {
    const [state, setState] = useState<State>("idle");
    const [error, setError] = useState<string | undefined>();
    const audio = useRef<HTMLAudioElement | null>(null);
    const run = useRef(0);
    const sample = previewSample(previewSource(project, onStage));
    // A failure belongs to the voice it was made with: another service, model or voice clears it.
    const { provider, model, name } = project.voice;
    useEffect(() => setError(undefined), [provider, model, name]);
    useEffect(
        () => () => {
            run.current++;
            audio.current?.pause();
        },
        [],
    );
    const stop = () => {
        run.current++;
        audio.current?.pause();
        setState("idle");
    };
    const play = async () => {
        setError(undefined);
        if (!inWindow()) return setError(DESKTOP_ONLY);
        const mine = ++run.current;
        // The web view lets a page play sound only from a click: the element is started empty here, inside the
        // click, so that it may play the take that arrives later.
        const el = audio.current;
        if (el) {
            el.removeAttribute("src");
            el.load();
            el.play().catch(() => undefined);
        }
        const key = previewKey(project.voice, sample);
        setState("making");
        let path = lastTake?.key === key ? lastTake.path : undefined;
        if (!path) {
            try {
                const take = (await tts.synthesize(
                    ttsRequest(project.id, "voice-preview", project.voice, sample),
                )) as Take;
                path = take.path;
                lastTake = { key, path };
            } catch (e) {
                if (run.current === mine) {
                    setState("idle");
                    setError(failedWith("Voice preview failed", e instanceof Error ? e.message : String(e)));
                }
                return;
            }
        }
        if (run.current !== mine || !el) return;
        el.src = mediaUrl(path);
        try {
            await el.play();
            if (run.current === mine) setState("playing");
        } catch {
            if (run.current === mine) {
                setState("idle");
                setError("The preview was made but could not be played.");
            }
        }
    };
    return (
        <div className="flex flex-col gap-2" data-preview={state}>
            <div>
                <Button
                    id="voice-preview"
                    title={`Hear this voice read: “${sample}”`}
                    disabled={state === "making"}
                    onClick={() => (state === "playing" ? stop() : void play())}
                >
                    {state === "making" ? "Making the preview…" : state === "playing" ? "Stop" : "Preview voice"}
                </Button>
            </div>
            <audio
                ref={audio}
                className="hidden"
                onEnded={() => setState("ended")}
                onError={() => {
                    if (state === "idle") return;
                    setState("idle");
                    setError("The preview was made but could not be played.");
                }}
            />
            {error && <Warning>{error}</Warning>}
        </div>
    );
}
