// Bringing a project up to date before a render request is assembled from it (an export, a CapCut draft or a
// preview): the steps run in order, each reporting its progress, and the assembly then reads the project as the
// steps left it.

export type PrepareStepId = "screen-words" | "drawn-clips";

export interface PrepareStep {
    id: PrepareStepId;
    /** Runs the step for the scenes at the indices (all when none are given), reporting (done, total). */
    run: (
        sceneIndices: readonly number[] | undefined,
        report: (done: number, total: number) => void,
    ) => Promise<unknown>;
}

/** What the export dialog shows while a step runs, above its "{done} of {total}". */
export const PREPARE_TEXT: Record<PrepareStepId, string> = {
    "screen-words": "Converting the words on screen…",
    "drawn-clips": "Drawing text cards…",
};

/** The one-line status of the CapCut dialog and the preview while a step runs. */
export function prepareLine(id: PrepareStepId, done: number, total: number): string {
    return id === "drawn-clips" ? `Drawing cards ${done}/${total}…` : PREPARE_TEXT[id];
}

export async function prepareProject(
    steps: readonly PrepareStep[] | undefined,
    sceneIndices: readonly number[] | undefined,
    report: (id: PrepareStepId, done: number, total: number) => void,
): Promise<void> {
    for (const step of steps ?? []) await step.run(sceneIndices, (done, total) => report(step.id, done, total));
}
