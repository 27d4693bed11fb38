// The shot editors' small form parts: a labelled field, a choice list and the look of their inputs.

import { useState, type ReactNode } from "react";

export const INPUT = "rounded-md border border-border bg-surface-2 px-2 py-1 text-sm";

export function Field({ label, hint, children }: { label: string; hint?: string; children: ReactNode }) {
    return (
        <label className="flex flex-col gap-1 text-sm">
            <span className="text-xs text-muted">
                {label}
                {hint && <span className="ml-1 opacity-80">{hint}</span>}
            </span>
            {children}
        </label>
    );
}

/** A choice among [value, label] pairs, named by its label. */
export function Select({
    label,
    value,
    options,
    onChange,
}: {
    label: string;
    value: string;
    options: readonly (readonly [string, string])[];
    onChange: (value: string) => void;
}) {
    return (
        <select className={INPUT} aria-label={label} value={value} onChange={(e) => onChange(e.target.value)}>
            {options.map(([id, text]) => (
                <option key={id} value={id}>
                    {text}
                </option>
            ))}
        </select>
    );
}

/** A labelled choice among [value, label] pairs. */
export function Choice(props: Parameters<typeof Select>[0] & { hint?: string }) {
    return (
        <Field label={props.label} hint={props.hint}>
            <Select {...props} />
        </Field>
    );
}

/** The prefix and unit written around a graphic's figures; an emptied box removes its text. */
export function PrefixUnit({
    prefix,
    unit,
    onChange,
}: {
    prefix: string | undefined;
    unit: string | undefined;
    onChange: (fields: { prefix?: string; unit?: string }) => void;
}) {
    return (
        <div className="grid grid-cols-2 gap-2">
            {(
                [
                    ["prefix", "Prefix", prefix, "$"],
                    ["unit", "Unit", unit, "%"],
                ] as const
            ).map(([key, label, value, example]) => (
                <Field key={key} label={label}>
                    <input
                        className={INPUT}
                        aria-label={label}
                        placeholder={example}
                        value={value ?? ""}
                        onChange={(e) => onChange({ [key]: e.target.value || undefined })}
                    />
                </Field>
            ))}
        </div>
    );
}

/**
 * A text box that keeps what is typed while its value is read into something else (a list cut at commas or
 * lines), so a separator just typed is not lost before the next word.
 */
export function DraftText({
    value,
    onChange,
    rows,
    ...rest
}: {
    value: string;
    onChange: (text: string) => void;
    rows?: number;
    "aria-label"?: string;
    placeholder?: string;
    id?: string;
}) {
    const [draft, setDraft] = useState(value);
    const change = (text: string) => {
        setDraft(text);
        onChange(text);
    };
    return rows ? (
        <textarea className={INPUT} rows={rows} value={draft} onChange={(e) => change(e.target.value)} {...rest} />
    ) : (
        <input className={INPUT} value={draft} onChange={(e) => change(e.target.value)} {...rest} />
    );
}
