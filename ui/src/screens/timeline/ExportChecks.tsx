// The checks shown with a finished export: the credits box of the stock and archive footage, and "Before you upload"
// with the YouTube check's warnings and the AI disclosure.

import { useMemo } from "react";
import type { Project } from "../../project/document";
import { beforeUpload, creditsBox, creditsText, youtubeCheck } from "../../render/youtubeCheck";
import { Button, cx } from "../shell/kit";
import { useCopied } from "./YoutubeCheckDialog";

export function ExportChecks({
    project,
    repeats,
    copy,
}: {
    project: Project;
    repeats: (project: Project) => string[] | undefined;
    copy: (text: string) => Promise<void>;
}) {
    const check = useMemo(() => youtubeCheck(project, repeats(project), 0), [project, repeats]);
    const box = creditsBox(check.credits);
    const upload = beforeUpload(check.result);
    const [copied, flash] = useCopied();
    if (!box && upload.length === 0) return null;
    return (
        <div className="flex flex-col gap-3 text-sm" data-checks>
            {box && (
                <section className="flex flex-col gap-2 rounded-xl border border-border p-3" data-credits>
                    <div className="flex items-center gap-2">
                        <h3 className="flex-1 font-medium">{box.heading}</h3>
                        <Button
                            className="px-2.5 py-1 text-xs"
                            id="copy-credits"
                            onClick={() =>
                                copy(creditsText(check.credits)).then(
                                    () => flash("credits"),
                                    () => undefined,
                                )
                            }
                        >
                            {copied ? "Copied" : "Copy"}
                        </Button>
                    </div>
                    <p className="text-xs text-muted">{box.text}</p>
                    <ul className="flex flex-col gap-1 text-xs">
                        {box.rows.map((r) => (
                            <li
                                key={r.line}
                                data-required={r.required}
                                className={cx(r.required ? "font-medium text-fg" : "text-muted")}
                            >
                                {r.line}
                            </li>
                        ))}
                    </ul>
                </section>
            )}
            {upload.length > 0 && (
                <section className="flex flex-col gap-2 rounded-xl border border-danger/40 p-3" data-before-upload>
                    <h3 className="font-medium">Before you upload</h3>
                    <ul className="flex list-disc flex-col gap-1 pl-5 text-xs">
                        {upload.map((line) => (
                            <li key={line}>{line}</li>
                        ))}
                    </ul>
                </section>
            )}
        </div>
    );
}
