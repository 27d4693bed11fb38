import { describe, expect, it } from "vitest";
import {
    chooseStockResult,
    isRetryablePick,
    queryWords,
    stockRefusalLine,
    stockScore,
    type StockCandidate,
} from "./stockChoice";

const hit = (
    id: string,
    width: number | null,
    height: number | null,
    extra: Partial<StockCandidate> = {},
): StockCandidate => ({
    source: "pexels",
    id,
    width,
    height,
    ...extra,
});

describe("stockScore", () => {
    it.each([
        ["first of its source, 1920 × 1080 in 16:9", hit("a", 1920, 1080), 0, 16 / 9, 3],
        ["second of its source", hit("b", 1920, 1080), 1, 16 / 9, 2 / 1.35 + 1],
        ["upright in a wide frame", hit("c", 1080, 1920), 0, 16 / 9, 2 + 1 - 3 * Math.log((16 / 9) ** 2)],
        ["1280 long side", hit("d", 1280, 720), 0, 16 / 9, 2.6],
        ["small", hit("e", 640, 360), 0, 16 / 9, 1],
        ["unknown size", hit("f", null, null), 0, 16 / 9, 2],
        ["a zero size counts as unknown", hit("g", 0, 1080), 0, 16 / 9, 2],
        ["an endless size counts as unknown", hit("h", Infinity, 1080), 0, 16 / 9, 2],
    ])("%s", (_, c, n, ratio, score) => {
        const s = stockScore(c, n, [], ratio);
        expect(Number.isNaN(s)).toBe(false);
        expect(s).toBeCloseTo(score, 9);
    });

    it("an upright picture in a wide video loses about 3.45 for its frame", () => {
        expect(stockScore(hit("c", 1080, 1920), 0, [], 16 / 9) - 3).toBeCloseTo(-3.45, 1);
    });

    it("scores the share of the prompt's words found in the tags", () => {
        const words = queryWords("The old lighthouse on a cliff at night");
        expect(words).toEqual(["old", "lighthouse", "cliff", "night"]);
        const tagged = (tags: string) => stockScore(hit("t", null, null, { tags }), 0, words, 16 / 9);
        expect(tagged("lighthouse, cliff, sea, old")).toBeCloseTo(2 + 0.75 * 0.5, 9);
        expect(tagged("beach")).toBeCloseTo(2 - 0.75, 9);
        expect(tagged("")).toBe(2);
    });
});

describe("chooseStockResult", () => {
    const a = hit("a", 1920, 1080);
    const b = hit("b", 1920, 1080);
    const upright = { ...hit("u", 1080, 1920), source: "pixabay" };

    it.each([
        ["the first of two equal hits", [a, b], new Set<string>(), "a"],
        ["the second when the first is used", [a, b], new Set(["pexels:a"]), "b"],
        ["a used key only when alone", [a], new Set(["pexels:a"]), "a"],
        ["the best even after a worse first", [upright, a], new Set<string>(), "a"],
        ["an upright hit when nothing better exists", [upright], new Set<string>(), "u"],
    ])("%s", (_, list, used, id) => {
        expect(chooseStockResult(list, "", "16:9", used)?.id).toBe(id);
    });

    it("chooses nothing from no candidates and frames upright videos upright", () => {
        expect(chooseStockResult([], "x", "16:9")).toBeUndefined();
        expect(chooseStockResult([{ ...a, source: "x" }, upright], "", "9:16")?.id).toBe("u");
    });
});

describe("isRetryablePick", () => {
    it.each([
        ["Pexels: download returned 429 Too Many Requests", false],
        ["download returned 404", true],
        ["download returned status 403", true],
        ["download returned 500", false],
        ["The file is too big to use.", true],
        ["Unsupported file type image/tiff", true],
        ["The download stalled", true],
        ["download stalled after 10 s", true],
        ["Download too slow", true],
        ["The server took too long to answer", true],
        ["cancelled", false],
        ["download returned 4040", false],
        // a downloaded picture the render could not take: the next result may be fine
        ["The picture from Pexels can't be used: it is not a picture the app can read. Pick another.", true],
        ["The picture from Pixabay can't be used: 60000 × 60000 pixels is more than 16000 a side. Pick another.", true],
    ])("%s", (message, retry) => {
        expect(isRetryablePick(message)).toBe(retry);
    });

    it("writes the refusal's log line", () => {
        expect(stockRefusalLine(3, "pexels:12", "download returned 404")).toBe(
            "stock pick refused for scene 3 (pexels:12): download returned 404 — trying the next result",
        );
    });
});
