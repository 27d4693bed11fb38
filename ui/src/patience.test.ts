import { afterEach, describe, expect, it, vi } from "vitest";
import { patience, patiently } from "./patience.fixture";

// The waits of the interface's tests read the hang guards' factor as each starts (scripts/slowdown.mjs; the reader's
// own tests are tests/scripts/slowdown_test.mjs). No load or processor-time file here: only the run's factor counts.
afterEach(() => vi.unstubAllEnvs());

describe("a test's wait is stretched by the factor when it starts", () => {
    it("reads the factor for each wait, not once for the run", () => {
        vi.stubEnv("LUMARRO_TEST_LOADAVG", "/nonexistent/loadavg");
        vi.stubEnv("LUMARRO_TEST_PROCSTAT", "/nonexistent/stat");
        vi.stubEnv("LUMARRO_TEST_SLOWDOWN", "1");
        expect(patiently.timeout).toBe(30_000);
        expect(patience(1_000)).toBe(1_000);
        vi.stubEnv("LUMARRO_TEST_SLOWDOWN", "3");
        expect(patiently.timeout).toBe(90_000);
        expect(patience(1_000)).toBe(3_000);
    });
});
