// Reads a Vitest JSON report: prints the name of every failed test, then "N passed, N failed" as the last line,
// and exits non-zero when anything failed. A run that did not succeed without naming a failed test (a file that
// could not load, an error outside a test) counts as one failure.
import { readFileSync } from "node:fs";
import { relative } from "node:path";

const report = JSON.parse(readFileSync(process.argv[2], "utf8"));
for (const file of report.testResults)
    for (const test of file.assertionResults)
        if (test.status === "failed") console.log(`FAILED ${relative(process.cwd(), file.name)} > ${test.fullName}`);
const failed = report.numFailedTests + (report.success || report.numFailedTests ? 0 : 1);
console.log(`${report.numPassedTests} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
