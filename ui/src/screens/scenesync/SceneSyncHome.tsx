// The SceneSync home: what SceneSync does, the totals, the list of syncs with their filters, and the Add pictures
// dialog of a sync that waits for its pictures.

import { useState } from "react";
import { useStore } from "zustand";
import { dialogs } from "../../bridge/dialogs";
import { placementLines } from "../../script/sync/placePictures";
import { appStore } from "../../store/instance";
import { startSync } from "../../wiring/syncWizard";
import { addPicturesLater, pickPictures, savedSyncSheet } from "../../wiring/syncLater";
import { Button, Chip, Eyebrow, Warning } from "../shell/kit";
import { Modal } from "../timeline/Modal";
import { syncCards, syncTotals, type SyncCard, type SyncFilter } from "./syncModel";

const FILTERS: { id: SyncFilter; label: string }[] = [
    { id: "all", label: "All" },
    { id: "waiting", label: "Waiting for pictures" },
    { id: "exported", label: "Exported" },
];

const STEPS = [
    ["Your audio", "A voiceover, a narration or a music track."],
    ["Your pictures", "Numbered pictures and clips, or times for each."],
    ["Edit and export", "Captions, music and looks on the Timeline."],
];

function AddPictures({ card, onClose }: { card: SyncCard; onClose: () => void }) {
    const [busy, setBusy] = useState<string | undefined>();
    const [lines, setLines] = useState<string[]>([]);
    const [error, setError] = useState<string | undefined>();
    const [waiting, setWaiting] = useState(card.placed < card.needed);
    const add = async (from: "folder" | "files") => {
        setError(undefined);
        try {
            const files = await pickPictures(from);
            if (!files) return;
            setBusy("Copying pictures…");
            const result = await addPicturesLater(card.id, files, setBusy);
            setLines(placementLines(result));
            setWaiting(result.project.scenes.some((s) => !s.visual));
        } catch (e) {
            setError(e instanceof Error ? e.message : String(e));
        } finally {
            setBusy(undefined);
        }
    };
    const sheet = async () => {
        setError(undefined);
        try {
            await savedSyncSheet(card.id);
        } catch (e) {
            setError(e instanceof Error ? e.message : String(e));
        }
    };
    const open = async () => {
        onClose();
        await appStore.getState().openProject(card.id);
    };
    return (
        <Modal id="add-pictures" eyebrow="SceneSync" heading={`Add pictures · ${card.title}`}>
            <div className="flex flex-wrap gap-2">
                <Button disabled={!!busy} onClick={() => void add("folder")}>
                    Add a folder
                </Button>
                <Button disabled={!!busy} onClick={() => void add("files")}>
                    Add files
                </Button>
                <Button tone="ghost" disabled={!!busy} onClick={() => void sheet()}>
                    Scene sheet
                </Button>
            </div>
            {busy && <p className="text-sm text-muted">{busy}</p>}
            {lines.length > 0 && (
                <div className="flex flex-col gap-1 text-sm" data-placed>
                    {lines.map((l) => (
                        <p key={l}>{l}</p>
                    ))}
                </div>
            )}
            {error && <Warning>{error}</Warning>}
            <div className="flex justify-end gap-2">
                <Button tone="ghost" disabled={!!busy} onClick={onClose}>
                    Close
                </Button>
                <Button
                    tone="primary"
                    disabled={!!busy}
                    title={waiting ? "Scenes without a picture show a plain frame until you add one" : undefined}
                    onClick={() => void open()}
                >
                    Open video
                </Button>
            </div>
        </Modal>
    );
}

function Card({ card, onAdd }: { card: SyncCard; onAdd: () => void }) {
    const remove = async () => {
        const ok = await dialogs.confirm("Its folder and renders are removed from disk. This cannot be undone.", {
            title: `Delete “${card.title}”?`,
            kind: "warning",
            okLabel: "Delete",
            cancelLabel: "Cancel",
        });
        if (ok) await appStore.getState().deleteProject(card.id);
    };
    return (
        <li className="flex flex-col gap-2 rounded-xl border border-border bg-surface p-4" data-sync={card.id}>
            <div className="flex items-center justify-between gap-2">
                <span className="rounded-full bg-surface-2 px-2 py-0.5 text-xs text-muted" data-status>
                    {card.status}
                </span>
                <Button tone="ghost" aria-label="Delete sync" title="Delete sync" onClick={() => void remove()}>
                    ×
                </Button>
            </div>
            <button
                type="button"
                className="text-left font-medium hover:underline"
                data-open-sync
                onClick={() => void appStore.getState().openProject(card.id)}
            >
                {card.title}
            </button>
            <p className="text-sm text-muted">
                {card.count} · {card.length}
            </p>
            {card.placed < card.needed ? (
                <div className="flex items-center justify-between gap-2 text-sm">
                    <span>
                        {card.placed} of {card.needed} pictures
                    </span>
                    <Button onClick={onAdd}>Add pictures</Button>
                </div>
            ) : (
                <p className="text-xs text-muted">{card.dateLine}</p>
            )}
        </li>
    );
}

export function SceneSyncHome() {
    const summaries = useStore(appStore, (s) => s.summaries);
    const [filter, setFilter] = useState<SyncFilter>("all");
    const [adding, setAdding] = useState<SyncCard | undefined>();
    const cards = syncCards(summaries, filter);
    const totals = syncTotals(summaries);
    const newSync = () => {
        startSync();
        appStore.getState().setView("scenesync-wizard");
    };
    return (
        <div className="mx-auto flex max-w-6xl flex-col gap-6 p-8" data-screen="scenesync">
            <header className="flex items-end justify-between gap-4">
                <div>
                    <Eyebrow>Tools</Eyebrow>
                    <h1 className="font-display mt-1 text-3xl font-semibold">SceneSync</h1>
                    <p className="mt-1 text-muted">
                        Bring your own audio and pictures — SceneSync lines them up into a video.
                    </p>
                </div>
                <Button tone="primary" onClick={newSync} data-new-sync>
                    New sync
                </Button>
            </header>
            <dl className="grid grid-cols-3 gap-3">
                {(
                    [
                        ["Syncs", String(totals.syncs)],
                        ["Exported", String(totals.exported)],
                        ["Runtime", totals.runtime],
                    ] as const
                ).map(([label, value]) => (
                    <div key={label} className="rounded-xl border border-border bg-surface p-4">
                        <dt className="text-xs text-muted">{label}</dt>
                        <dd className="font-display text-2xl font-semibold">{value}</dd>
                    </div>
                ))}
            </dl>
            <ol className="grid grid-cols-3 gap-3">
                {STEPS.map(([title, line], i) => (
                    <li key={title} className="rounded-xl border border-border bg-surface-2 p-4 text-sm">
                        <div className="font-medium">
                            {i + 1}. {title}
                        </div>
                        <div className="text-muted">{line}</div>
                    </li>
                ))}
            </ol>
            <p className="text-sm text-muted">
                Only have the audio so far? Pick Transcribe &amp; Guide: SceneSync cuts it into scenes and gives you a
                sheet to make one picture for each, to add later.
            </p>
            <div className="flex gap-2">
                {FILTERS.map((f) => (
                    <Chip key={f.id} active={filter === f.id} onClick={() => setFilter(f.id)}>
                        {f.label}
                    </Chip>
                ))}
            </div>
            {cards.length === 0 ? (
                <p className="text-sm text-muted">No syncs here yet.</p>
            ) : (
                <ul className="grid grid-cols-[repeat(auto-fill,minmax(240px,1fr))] gap-3">
                    {cards.map((c) => (
                        <Card key={c.id} card={c} onAdd={() => setAdding(c)} />
                    ))}
                </ul>
            )}
            {adding && <AddPictures card={adding} onClose={() => setAdding(undefined)} />}
        </div>
    );
}
