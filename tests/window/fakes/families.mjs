// Every family of the application's table of service addresses (the names LUMARRO_ENDPOINTS takes), read from the
// table itself so that a family added there is covered by the tests' fakes and by the harness's blocking.
import fs from "node:fs";

const table = fs.readFileSync(new URL("../../../src/providers/endpoints.cpp", import.meta.url), "utf8");

export const FAMILIES = [...table.matchAll(/\{"([a-z0-9_]+)", "https?:\/\/[^"]*",/g)].map((m) => m[1]);
if (FAMILIES.length < 20) throw new Error(`the table of service addresses gave only ${FAMILIES.length} families`);
