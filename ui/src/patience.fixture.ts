// Time limits in tests are hang guards, never measures of speed: each is stretched by a factor read from the machine
// when the guard starts (scripts/slowdown.mjs, by the rule of scripts/slowdown.sh), so a slow or busy machine gives
// a slow pass rather than a red run.
import { patience } from "../../scripts/slowdown.mjs";

export { patience };

/**
 * Options for `vi.waitFor` on a fake's answer: fakes answer at once, but a busy machine may keep the worker waiting.
 * The limit is read as each wait starts.
 */
export const patiently = {
    get timeout() {
        return patience(30_000);
    },
};
