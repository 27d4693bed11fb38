// The line under a text field whose text has reached the most it holds (typing stops there, a longer paste or file
// is cut): "The script holds at most 250,000 characters; the rest was cut."

import { textLimitNote } from "../../project/limits";

export function LimitNote({ text, max, what }: { text: string; max: number; what: string }) {
    if (text.length < max) return null;
    return (
        <p className="text-xs text-warning" role="status" data-limit-note>
            {textLimitNote(what, max)}
        </p>
    );
}
