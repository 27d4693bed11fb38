// Plays the Live preview's sources with one audio element each: every frame it applies the mixer's decision to
// each source, creates elements as the playhead comes near, and releases them when it moves away, when their
// source is gone, or when the file behind a source changes.

import { mixStep, type MixSource } from "./mixer";

/** The part of an audio element the mixer uses. */
export interface MixElement {
    currentTime: number;
    paused: boolean;
    duration: number;
    volume: number;
    loop: boolean;
    play(): Promise<void>;
    pause(): void;
    /** Lets go of the file. */
    release(): void;
}

export class LiveMixer {
    private readonly elements = new Map<string, { path: string; el: MixElement }>();

    constructor(private readonly create: (path: string) => MixElement) {}

    /** One frame: the sources as they stand, the playhead, play or pause, and the master volume. */
    frame(sources: readonly MixSource[], playheadMs: number, playing: boolean, master: number): void {
        const seen = new Set<string>();
        for (const src of sources) {
            seen.add(src.id);
            let held = this.elements.get(src.id);
            if (held && held.path !== src.path) {
                held.el.release();
                this.elements.delete(src.id);
                held = undefined;
            }
            const state = held?.el ?? { currentTime: 0, paused: true };
            const action = mixStep(src, playheadMs, playing, state, master);
            if (action.kind === "release") {
                if (held) {
                    held.el.release();
                    this.elements.delete(src.id);
                }
                continue;
            }
            if (!held) {
                held = { path: src.path, el: this.create(src.path) };
                this.elements.set(src.id, held);
            }
            const el = held.el;
            el.loop = src.loop;
            if (action.seekTo !== undefined) el.currentTime = action.seekTo;
            if (action.kind === "hold") {
                if (!el.paused) el.pause();
            } else {
                el.volume = Math.max(0, Math.min(1, action.volume));
                if (el.paused) void el.play().catch(() => undefined);
            }
        }
        for (const [id, held] of this.elements)
            if (!seen.has(id)) {
                held.el.release();
                this.elements.delete(id);
            }
    }

    /** Stops every sound and lets go of every element. */
    stop(): void {
        for (const held of this.elements.values()) held.el.release();
        this.elements.clear();
    }

    get size(): number {
        return this.elements.size;
    }
}
