// The custom-style editor: a name, the style text started from the template or an example, the checks as the
// user types, the guide, and a preview picture made with the project's image service.

import { useState } from "react";
import { assetUrl, inWindow, visuals } from "../../bridge/api";
import type { Project } from "../../project/document";
import {
    checkStyleDraft,
    MAX_LABEL_CHARS,
    promptForEditing,
    saveStyleDraft,
    STARTER_STYLES,
    STYLE_TEMPLATE,
    stylePreviewRequest,
    type CustomStyle,
} from "../../tables/customStyles";
import { systemClock } from "../../store/clock";
import { Button, Warning } from "../shell/kit";
import { Modal } from "../timeline/Modal";

const GUIDE: [string, string][] = [
    ["Medium", "what kind of picture it is — a photograph, an oil painting, a 3D render — then its details."],
    ["Colours", "the palette and how strong it is."],
    ["Lighting", "where the light comes from and the mood it sets."],
    ["Texture", "the surface: grain, brush strokes, paper, gloss."],
    ["Mood", "the feeling every picture should give."],
    ["Framing", "how shots are composed: distance, angle, where the subject sits."],
];

function Guide() {
    return (
        <div className="flex flex-col gap-1 rounded-lg border border-border bg-surface-2 p-3 text-xs" data-guide>
            {GUIDE.map(([part, text]) => (
                <p key={part}>
                    <strong>{part}</strong>: {text}
                </p>
            ))}
            <p>
                Describe how things are drawn, not what is in the picture — the scenes say that. Skip quality words like
                “4K”, “masterpiece” or “ultra-detailed”. Pasted styles with bold part names are fine.
            </p>
        </div>
    );
}

export function CustomStyleEditor({
    project,
    styles,
    editing,
    onClose,
    onSaved,
}: {
    project: Project;
    styles: CustomStyle[];
    editing?: CustomStyle;
    onClose: () => void;
    onSaved: (styles: CustomStyle[], saved: CustomStyle) => void;
}) {
    const [label, setLabel] = useState(editing?.label ?? "");
    const [text, setText] = useState(editing ? promptForEditing(editing.prompt) : "");
    const [guide, setGuide] = useState(false);
    const [replacing, setReplacing] = useState<string | undefined>();
    const [preview, setPreview] = useState<string | undefined>(editing?.preview);
    const [making, setMaking] = useState(false);
    const [error, setError] = useState<string | undefined>();
    const checks = checkStyleDraft({ label, text }, styles, editing?.id);
    const startFrom = (next: string) => {
        if (text.trim() && text !== next) setReplacing(next);
        else setText(next);
    };
    const generate = async () => {
        setError(undefined);
        setMaking(true);
        try {
            const answer = (await visuals.generateImage(
                stylePreviewRequest(project, editing?.id ?? label.trim(), text),
            )) as { path?: unknown };
            if (typeof answer?.path === "string") setPreview(answer.path);
        } catch (e) {
            setError(e instanceof Error ? e.message : String(e));
        } finally {
            setMaking(false);
        }
    };
    const save = () => {
        if (!checks.canSave) return;
        const out = saveStyleDraft(styles, { label, text, preview }, editing?.id, systemClock.now, systemClock.random);
        onSaved(out.styles, out.saved);
    };
    return (
        <Modal
            id="custom-style-editor"
            eyebrow="Visual style"
            heading={editing ? "Edit custom style" : "New custom style"}
        >
            <div className="flex flex-col gap-3 text-sm">
                <input
                    aria-label="Style name"
                    value={label}
                    maxLength={MAX_LABEL_CHARS}
                    onChange={(e) => setLabel(e.target.value)}
                    placeholder="Style name, e.g. Vintage Film"
                    className="rounded-lg border border-border bg-surface px-3 py-1.5"
                />
                {checks.nameTaken && <p className="text-xs text-danger">{checks.nameTaken}</p>}
                <div className="flex flex-wrap items-center gap-1">
                    <span className="text-xs text-muted">Start from:</span>
                    <Button tone="ghost" onClick={() => startFrom(STYLE_TEMPLATE)}>
                        Blank template
                    </Button>
                    {STARTER_STYLES.map((s) => (
                        <Button key={s.label} tone="ghost" onClick={() => startFrom(s.prompt)}>
                            {s.label}
                        </Button>
                    ))}
                </div>
                {replacing !== undefined && (
                    <div className="flex items-center gap-2 text-xs" data-confirm="replace">
                        <span>Replace your text?</span>
                        <Button
                            onClick={() => {
                                setText(replacing);
                                setReplacing(undefined);
                            }}
                        >
                            Replace
                        </Button>
                        <Button tone="ghost" onClick={() => setReplacing(undefined)}>
                            Keep mine
                        </Button>
                    </div>
                )}
                <textarea
                    aria-label="Style text"
                    value={text}
                    onChange={(e) => setText(e.target.value)}
                    rows={8}
                    className="rounded-lg border border-border bg-surface px-3 py-2 font-mono text-xs"
                />
                <div className="flex items-center gap-2 text-xs">
                    <button type="button" className="text-muted underline" onClick={() => setGuide(!guide)}>
                        How to write a style
                    </button>
                    <span className={checks.over ? "ml-auto text-danger" : "ml-auto text-muted"} data-counter>
                        {checks.counter}
                    </span>
                </div>
                {guide && <Guide />}
                {checks.placeholders && <p className="text-xs text-danger">{checks.placeholders}</p>}
                {checks.boosters && <p className="text-xs text-warning">{checks.boosters}</p>}
                {inWindow() && (
                    <div className="flex items-center gap-3">
                        <Button disabled={making || !text.trim()} onClick={() => void generate()}>
                            Generate preview
                        </Button>
                        <span className="text-xs text-muted">Uses one image from your AI image provider.</span>
                    </div>
                )}
                {preview && inWindow() && (
                    <img src={assetUrl(preview)} alt="" className="max-h-48 self-start rounded-md" data-preview />
                )}
                {error && <Warning>{error}</Warning>}
                <div className="flex justify-end gap-2">
                    <Button tone="ghost" onClick={onClose}>
                        Cancel
                    </Button>
                    <Button tone="primary" disabled={!checks.canSave} onClick={save} id="save-custom-style">
                        Save style
                    </Button>
                </div>
            </div>
        </Modal>
    );
}
