// Words and marks over the pictures, as the automatic run, the Visuals stage's "Draw the marks" and the YouTube
// check's fix place them: all three through `placeProjectMarks`.

import type { Project } from "../../project/document";
import type { FinishingPass } from "../director/run/finishing";
import { placeMarks } from "./placeMarks";

export interface OpenProjectMarks {
    project(): Project | undefined;
    edit(projectId: string, fn: (p: Project) => Project): void;
    now(): number;
}

/** Places the marks of the open project by its setting; answers how many shots got marks. */
export function placeProjectMarks(deps: OpenProjectMarks): number {
    const p = deps.project();
    if (!p) return 0;
    let placed = 0;
    deps.edit(p.id, (cur) => {
        const out = placeMarks(cur, deps.now);
        placed = out.placed;
        return out.project;
    });
    return placed;
}

/** The automatic run's marks pass: places the marks of the open project. */
export function marksPass(deps: OpenProjectMarks): FinishingPass["run"] {
    return async () => ({ changed: placeProjectMarks(deps) > 0 });
}
