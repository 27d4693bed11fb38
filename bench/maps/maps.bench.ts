// The world data of the maps in Node: building the world from the country shapes and town list
// (target ≤ 400 ms with the load) and resolving 1,000 place names (target ≤ 50 ms).
// Run: bench/maps/run.sh (BENCH_QUICK=1, as its --quick sets, runs each once).
import { bench, describe } from "vitest";
import { benchOptions } from "../benchOptions";
import { buildWorld, bundledFiles, loadWorld } from "../../ui/src/draw/maps/world";

const files = await bundledFiles();
const world = await loadWorld();

// Countries, aliases, regions, towns, "town, country" and names that resolve to nothing.
const SAMPLE = ["France", "Holland", "U.S.A.", "middle east", "London, Canada", "Kyiv", "Lagos", "Atlantis", "São Paulo", "Côte d'Ivoire"];
const NAMES = Array.from({ length: 1000 }, (_, i) => SAMPLE[i % SAMPLE.length]!);

describe("map world", () => {
    bench("build the world from its files", () => {
        buildWorld(files);
    }, benchOptions);
    bench("resolve 1,000 names", () => {
        for (const name of NAMES) world.resolve(name);
    }, benchOptions);
});
