// Time limits in tests are hang guards, never measures of speed: each is stretched on a busy machine by
// LUMARRO_TEST_SLOWDOWN (scripts/slowdown.sh), so a slow machine gives a slow pass rather than a red run.
export const slowdown = Math.max(1, Number(import.meta.env.LUMARRO_TEST_SLOWDOWN) || 1);

/** Options for `vi.waitFor` on a fake's answer: fakes answer at once, but a busy machine may keep the worker waiting. */
export const patiently = { timeout: 30_000 * slowdown };
