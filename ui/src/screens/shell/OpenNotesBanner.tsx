// The note shown over an opened project whose document had fields that could not be read (they took their
// defaults) or held more than the screens show (they were cut): what it was, where, and "Dismiss". The project file
// itself is left as it is until the user edits something.

import { useState } from "react";
import { useStore } from "zustand";
import { appStore } from "../../store/instance";
import { Button } from "./kit";

const SHOWN = 4;

export function OpenNotesBanner() {
    const notes = useStore(appStore, (s) => s.openNotes);
    const [all, setAll] = useState(false);
    if (notes.length === 0) return null;
    const shown = all ? notes : notes.slice(0, SHOWN);
    return (
        <section
            className="flex items-start gap-4 border-b border-border bg-surface-2 px-6 py-3 text-sm"
            id="open-notes"
            aria-live="polite"
        >
            <div className="min-w-0 flex-1">
                <div className="font-medium">Parts of this project could not be read as saved</div>
                <p className="text-muted">
                    They were set back to their defaults or shortened for this session; the file changes only when you
                    edit the project.
                </p>
                <ul className="mt-1 flex max-h-40 flex-col gap-0.5 overflow-auto" data-open-notes>
                    {shown.map((n, i) => (
                        <li key={i} className="break-words">
                            {n}
                        </li>
                    ))}
                </ul>
                {notes.length > SHOWN && (
                    <button type="button" className="mt-1 text-xs underline" onClick={() => setAll((a) => !a)}>
                        {all ? "Show fewer" : `Show all ${notes.length}`}
                    </button>
                )}
            </div>
            <Button tone="ghost" onClick={() => appStore.getState().dismissOpenNotes()}>
                Dismiss
            </Button>
        </section>
    );
}
