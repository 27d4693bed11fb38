// The automatic run's state as the screens read it. The run itself lives in the director pipeline and writes here
// through these actions.

import { initialRunState, type AutoRunState } from "../../plan/director/run/runState";
import type { SliceContext } from "./context";

export interface AutoRunSlice {
    autoRun: AutoRunState;
    setAutoRun(patch: Partial<AutoRunState>): void;
}

export function createAutoRunSlice({ set, get }: SliceContext): AutoRunSlice {
    return {
        autoRun: initialRunState(),
        setAutoRun: (patch) => set({ autoRun: { ...get().autoRun, ...patch } }),
    };
}
