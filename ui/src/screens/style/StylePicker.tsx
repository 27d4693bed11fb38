// The visual-style picker: search, category tabs, the presets and the user's own custom styles with their
// previews, editing and deleting. Choosing a custom style stores a copy of it in the project.

import { useState } from "react";
import { assetUrl, inWindow } from "../../bridge/api";
import type { Project } from "../../project/document";
import { appStore } from "../../store/instance";
import { readCustomStyles, writeCustomStyles } from "../../store/ownLists";
import type { CustomStyle } from "../../tables/customStyles";
import { Button, Chip, cx } from "../shell/kit";
import { CustomStyleEditor } from "./CustomStyleEditor";
import {
    ALL_TAB,
    chooseStyle,
    DELETE_STYLE_NOTE,
    emptyStylesText,
    searchPlaceholder,
    styleChosen,
    styleTabs,
    visibleStyles,
    type StyleEntry,
} from "./pickerModel";

const SMALL = "rounded-md px-1.5 py-0.5 whitespace-nowrap text-muted hover:bg-surface-2 hover:text-fg";

export function StylePicker({
    project,
    first,
    narrow = false,
}: {
    project: Project;
    /** Preset ids listed before the others. */
    first?: readonly string[];
    narrow?: boolean;
}) {
    const [custom, setCustom] = useState<CustomStyle[]>(() => readCustomStyles(appStore.prefs));
    const [tab, setTab] = useState(ALL_TAB);
    const [text, setText] = useState("");
    const [editing, setEditing] = useState<CustomStyle | "new" | undefined>();
    const [deleting, setDeleting] = useState<string | undefined>();
    const entries = visibleStyles(custom, tab, text, first);
    const store = (list: CustomStyle[]) => {
        writeCustomStyles(appStore.prefs, list);
        setCustom(list);
    };
    const choose = (e: StyleEntry) => appStore.getState().patchProject({ ...chooseStyle(e) });
    return (
        <div className="flex flex-col gap-3 text-sm" data-panel="style-picker">
            <div className={cx("flex gap-2", narrow ? "flex-col items-stretch" : "items-center")}>
                <input
                    type="search"
                    aria-label="Search styles"
                    value={text}
                    onChange={(e) => setText(e.target.value)}
                    placeholder={searchPlaceholder(custom.length)}
                    className="min-w-0 flex-1 rounded-lg border border-border bg-surface px-3 py-1.5"
                />
                <Button onClick={() => setEditing("new")} id="add-custom-style" className="whitespace-nowrap">
                    Add custom style
                </Button>
            </div>
            <div className="flex flex-wrap gap-1" role="tablist" aria-label="Style categories">
                {styleTabs(custom.length).map((t) => (
                    <Chip key={t.id} active={tab === t.id} onClick={() => setTab(t.id)}>
                        {t.label}
                    </Chip>
                ))}
            </div>
            {entries.length === 0 ? (
                <p className="text-muted" data-empty>
                    {emptyStylesText(tab, text, custom.length)}
                </p>
            ) : (
                <div className={cx("grid max-h-[420px] gap-2 overflow-auto", narrow ? "grid-cols-2" : "grid-cols-3")}>
                    {entries.map((e) => {
                        const active = styleChosen(project, e);
                        return (
                            <div
                                key={e.id}
                                className={cx(
                                    "flex flex-col gap-1 rounded-xl border p-2",
                                    active ? "border-fg bg-surface-2" : "border-border bg-surface",
                                )}
                            >
                                <button
                                    type="button"
                                    aria-pressed={active}
                                    data-style={e.id}
                                    onClick={() => choose(e)}
                                    className="flex flex-col gap-1 text-left"
                                >
                                    {e.custom?.preview && inWindow() && (
                                        <img
                                            src={assetUrl(e.custom.preview)}
                                            alt=""
                                            className="aspect-video w-full rounded-md object-cover"
                                        />
                                    )}
                                    <span className="font-medium">{e.label}</span>
                                    {e.description && <span className="text-xs text-muted">{e.description}</span>}
                                </button>
                                {e.custom && (
                                    <div className="flex flex-wrap items-center gap-1 text-xs">
                                        <button type="button" className={SMALL} onClick={() => setEditing(e.custom)}>
                                            Edit style
                                        </button>
                                        {deleting === e.id ? (
                                            <>
                                                <button
                                                    type="button"
                                                    className={cx(SMALL, "text-danger")}
                                                    onClick={() => {
                                                        store(custom.filter((s) => s.id !== e.id));
                                                        setDeleting(undefined);
                                                    }}
                                                >
                                                    Delete?
                                                </button>
                                                <span className="text-muted">{DELETE_STYLE_NOTE}</span>
                                            </>
                                        ) : (
                                            <button type="button" className={SMALL} onClick={() => setDeleting(e.id)}>
                                                Delete style
                                            </button>
                                        )}
                                    </div>
                                )}
                            </div>
                        );
                    })}
                </div>
            )}
            {editing && (
                <CustomStyleEditor
                    project={project}
                    styles={custom}
                    editing={editing === "new" ? undefined : editing}
                    onClose={() => setEditing(undefined)}
                    onSaved={(list) => {
                        store(list);
                        setEditing(undefined);
                    }}
                />
            )}
        </div>
    );
}
