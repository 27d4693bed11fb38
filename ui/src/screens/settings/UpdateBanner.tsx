// The update notice over every view: a corner notice for a new version, or a blocking panel when this version
// can no longer be used. Release notes are shown as plain text.

import { useState } from "react";
import { opener } from "../../bridge/dialogs";
import { Button, cx } from "../shell/kit";
import { bannerOf, type BannerAction } from "../../wiring/updater";
import { updater, useUpdateState } from "../../wiring/updaterInstance";

/** Opens a download address in the browser; only web addresses are handed on. */
export function openDownload(url: string | null | undefined): void {
    if (!url || !/^https?:\/\//i.test(url)) return;
    void opener.openUrl(url).catch(() => undefined);
}

export function UpdateBanner() {
    const state = useUpdateState();
    const [notesOpen, setNotesOpen] = useState(false);
    const banner = bannerOf(state);
    if (!banner) return null;
    const run = (a: BannerAction) => {
        if (a.id === "later") updater.putOff();
        else if (a.id === "restart") void updater.install();
        else if (a.id === "retry") void updater.download();
        else if (a.id === "check") void updater.check(true);
        else openDownload(state.info?.downloadUrl);
    };
    const blocking = banner.kind === "blocking";
    const body = (
        <div
            data-update-banner={banner.kind}
            role={blocking ? "alertdialog" : "status"}
            className={cx(
                "flex w-96 flex-col gap-2 rounded-xl border border-border bg-surface p-4 shadow-xl",
                blocking && "w-[28rem]",
            )}
        >
            <div className="flex items-start gap-2">
                <div className="flex-1">
                    <div className="font-display font-semibold">{banner.title}</div>
                    <div className="text-sm text-muted">{banner.text}</div>
                </div>
                {!blocking && (
                    <button
                        type="button"
                        title="Remind me next time"
                        aria-label="Remind me next time"
                        className="text-muted hover:text-fg"
                        onClick={() => updater.putOff()}
                    >
                        ×
                    </button>
                )}
            </div>
            {banner.status && <div className="text-sm">{banner.status}</div>}
            {banner.bar !== undefined && (
                <div className="h-1.5 overflow-hidden rounded-full bg-surface-2">
                    <div className="h-full rounded-full bg-accent" style={{ width: `${banner.bar}%` }} />
                </div>
            )}
            {banner.actions.length > 0 && (
                <div className="flex flex-wrap justify-end gap-2">
                    {banner.actions.map((a) => (
                        <Button
                            key={a.id}
                            tone={a.id === "later" ? "ghost" : "primary"}
                            disabled={state.phase === "installing" || state.phase === "checking"}
                            onClick={() => run(a)}
                        >
                            {a.label}
                        </Button>
                    ))}
                </div>
            )}
            {banner.error && <p className="text-xs text-danger">{banner.error}</p>}
            {banner.notes && (
                <div className="text-xs">
                    <button type="button" className="text-accent underline" onClick={() => setNotesOpen(!notesOpen)}>
                        {notesOpen ? "Hide what's new" : "What's new"}
                    </button>
                    {notesOpen && (
                        <pre className="mt-1 max-h-48 overflow-auto font-sans whitespace-pre-wrap text-muted">
                            {banner.notes}
                        </pre>
                    )}
                </div>
            )}
        </div>
    );
    if (blocking) return <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/50">{body}</div>;
    return <div className="fixed right-4 bottom-4 z-40">{body}</div>;
}
