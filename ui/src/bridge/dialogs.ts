// Native dialogs and the other window operations the interface may ask for:
// open/save/message/confirm, opening an address, showing a file in its
// folder, and the window's progress, attention and close.

import { nativeOperation } from "./native";

export interface FileFilter {
    name: string;
    extensions: string[];
}
export interface OpenOptions {
    title?: string;
    defaultPath?: string;
    directory?: boolean;
    multiple?: boolean;
    filters?: FileFilter[];
}
export interface SaveOptions {
    title?: string;
    defaultPath?: string;
    filters?: FileFilter[];
}

export type Buttons =
    string | { ok: string; cancel: string } | { yes: string; no: string; cancel: string } | { ok: string };

export interface MessageOptions {
    title?: string;
    kind?: "info" | "warning" | "error";
    buttons?: Buttons;
    okLabel?: string;
    cancelLabel?: string;
}

/** The buttons as the window expects them. */
export function encodeButtons(buttons: Buttons): unknown {
    if (typeof buttons === "string") return buttons;
    if ("yes" in buttons) return { YesNoCancelCustom: [buttons.yes, buttons.no, buttons.cancel] };
    if ("cancel" in buttons) return { OkCancelCustom: [buttons.ok, buttons.cancel] };
    return { OkCustom: buttons.ok };
}

function messageOptions(titleOrOptions?: string | MessageOptions): MessageOptions {
    return typeof titleOrOptions === "string" ? { title: titleOrOptions } : (titleOrOptions ?? {});
}

/** What message() sends: with an okLabel and no buttons, a single custom OK button. */
export function messageRequest(text: string, titleOrOptions?: string | MessageOptions) {
    const o = messageOptions(titleOrOptions);
    const buttons = o.buttons ?? (o.okLabel !== undefined ? { ok: o.okLabel } : undefined);
    return { message: text, title: o.title, kind: o.kind, buttons: buttons ? encodeButtons(buttons) : undefined };
}

/** What confirm() sends and the label that means "yes". */
export function confirmRequest(text: string, titleOrOptions?: string | MessageOptions) {
    const o = messageOptions(titleOrOptions);
    const custom = o.okLabel !== undefined || o.cancelLabel !== undefined;
    const okLabel = o.okLabel ?? "Ok";
    const buttons = custom ? encodeButtons({ ok: okLabel, cancel: o.cancelLabel ?? "Cancel" }) : "OkCancel";
    return { request: { message: text, title: o.title, kind: o.kind, buttons }, okLabel };
}

export const dialogs = {
    open: (options: OpenOptions = {}) =>
        nativeOperation<string | string[] | null>("dialog_open", { options: Object.freeze({ ...options }) }),
    save: (options: SaveOptions = {}) =>
        nativeOperation<string | null>("dialog_save", { options: Object.freeze({ ...options }) }),
    message: (text: string, titleOrOptions?: string | MessageOptions) =>
        nativeOperation<string>("dialog_message", messageRequest(text, titleOrOptions)),
    confirm: async (text: string, titleOrOptions?: string | MessageOptions) => {
        const { request, okLabel } = confirmRequest(text, titleOrOptions);
        const pressed = await nativeOperation<string>("dialog_message", request);
        return pressed === okLabel;
    },
};

export const opener = {
    openUrl: (url: string) => nativeOperation<null>("open_url", { url }),
    revealItemInDir: (path: string) => nativeOperation<null>("reveal_item_in_dir", { path }),
};

export const appWindow = {
    /** Progress 0 to 100, or null to clear it. */
    setProgressBar: (progress: number | null) => nativeOperation<null>("window_progress", { progress }),
    requestUserAttention: () => nativeOperation<null>("window_attention", {}),
    destroy: () => nativeOperation<null>("window_close", {}),
};
