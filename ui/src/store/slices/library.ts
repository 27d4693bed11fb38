// The project library: the summaries of every project for the lists, newest first, and the library's root.

import { isRecord } from "../../project/migrate";
import { listedSummary, type ProjectSummary } from "../../project/summary";
import { errorText, type SliceContext } from "./context";

export interface LibraryInfo {
    root: string;
    [extra: string]: unknown;
}

export interface LibrarySlice {
    summaries: ProjectSummary[];
    libraryInfo: LibraryInfo | undefined;
    loadingLibrary: boolean;
    libraryError: string | undefined;

    refreshLibrary(): Promise<void>;
    setLibraryRoot(path: string, moveExisting: boolean): Promise<void>;
}

export function sortSummaries(list: ProjectSummary[]): ProjectSummary[] {
    return [...list].sort((a, b) => b.updatedAt - a.updatedAt);
}

export function createLibrarySlice({ set, get, deps, disk }: SliceContext): LibrarySlice {
    let refreshing = 0;
    return {
        summaries: [],
        libraryInfo: undefined,
        loadingLibrary: false,
        libraryError: undefined,

        refreshLibrary: async () => {
            if (!deps.inWindow()) {
                set({ summaries: [], libraryInfo: undefined });
                return;
            }
            const generation = ++disk.listGeneration;
            refreshing++;
            set({ loadingLibrary: true, libraryError: undefined });
            try {
                const [list, info] = await Promise.all([
                    deps.invoke<ProjectSummary[]>("project_list"),
                    deps.invoke<LibraryInfo>("library_info"),
                ]);
                // A newer refresh or a deletion came after this list was read: it would bring back old entries.
                if (generation !== disk.listGeneration) return;
                const summaries = Array.isArray(list)
                    ? list
                          .filter((s): s is ProjectSummary => isRecord(s) && typeof s.id === "string")
                          .map((s) => listedSummary(s as unknown as Record<string, unknown> & { id: string }))
                    : [];
                for (const s of summaries) disk.stored.add(s.id);
                set({ summaries: sortSummaries(summaries), libraryInfo: info });
            } catch (e) {
                if (generation === disk.listGeneration) set({ libraryError: errorText(e) });
            } finally {
                if (--refreshing === 0) set({ loadingLibrary: false });
            }
        },

        setLibraryRoot: async (path, moveExisting) => {
            const info = await deps.invoke<LibraryInfo>("library_set_root", { path, moveExisting });
            set({ libraryInfo: info });
            await get().refreshLibrary();
        },
    };
}
