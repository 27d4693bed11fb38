// Words and marks over the pictures, as the automatic run and the shot editors call them.

import type { Project } from "../../project/document";
import type { FinishingPass } from "../director/run/finishing";
import { placeMarks } from "./placeMarks";

/** The automatic run's marks pass: places the marks of the open project. */
export function marksPass(deps: {
    project(): Project | undefined;
    edit(projectId: string, fn: (p: Project) => Project): void;
    now(): number;
}): FinishingPass["run"] {
    return async () => {
        const p = deps.project();
        if (!p) return {};
        let placed = 0;
        deps.edit(p.id, (cur) => {
            const out = placeMarks(cur, deps.now);
            placed = out.placed;
            return out.project;
        });
        return { changed: placed > 0 };
    };
}
