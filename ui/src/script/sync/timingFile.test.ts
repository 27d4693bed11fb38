import { describe, expect, it } from "vitest";
import { folderTimingFile, matchCues, parseTimingFile, timingFormatOf } from "./timingFile";

const SRT = [
    "\uFEFF1",
    "00:00:01,000 --> 00:00:02,500",
    "<i>Hello</i> there",
    "{\\an8}friend",
    "",
    "2",
    "00:00:03,000 --> 00:00:02,000",
    "Second",
    "",
    "3",
    "00:00:xx,000 --> 00:00:05,000",
    "Broken",
].join("\r\n");

const VTT = [
    "WEBVTT",
    "",
    "NOTE made by hand",
    "",
    "intro",
    "00:01.000 --> 00:02.000 align:start",
    "First line",
    "second line",
    "",
    "00:03.000 --> 00:04.000",
    "Next",
].join("\n");

describe("timing files", () => {
    it("reads subtitle cues: text up to the blank line, tags removed, numbers never joined", () => {
        const f = parseTimingFile(SRT);
        expect(f.format).toBe("subtitles");
        expect(f.cues).toEqual([
            { line: 2, startMs: 1000, endMs: 2500, text: "Hello there friend" },
            { line: 7, startMs: 3000, text: "Second" },
        ]);
        expect(f.problems).toEqual(['Line 11 has a time that can\'t be read: "00:00:xx,000 --> 00:00:05,000"']);
    });

    it("skips WEBVTT and NOTE blocks and cue identifiers", () => {
        const f = parseTimingFile(VTT);
        expect(f.cues.map((c) => [c.startMs, c.text])).toEqual([
            [1000, "First line second line"],
            [3000, "Next"],
        ]);
    });

    it("says so when a subtitles file has no times", () => {
        expect(parseTimingFile("a --> b", "subtitles").problems).toEqual([
            'Line 1 has a time that can\'t be read: "a --> b"',
        ]);
        expect(parseTimingFile("just text", "subtitles").problems).toEqual([
            "No subtitle times were found in this file.",
        ]);
    });

    it("reads Audacity labels with one bad line in ten", () => {
        const lines = Array.from({ length: 9 }, (_, i) => `${i * 2},5\t${i * 2 + 1}.25\t${i + 1}`);
        lines.splice(4, 0, "oops this is not a label");
        lines.push("\\\t123\t456");
        const text = lines.join("\n");
        expect(timingFormatOf(text)).toBe("audacity");
        const f = parseTimingFile(text);
        expect(f.cues).toHaveLength(9);
        expect(f.cues[0]).toEqual({ line: 1, startMs: 500, endMs: 1250, ref: "1" });
        expect(f.problems).toEqual(['Line 5 is not an Audacity label: "oops this is not a label"']);
    });

    it("reads a file with too few labels as a cue sheet", () => {
        expect(timingFormatOf("1\t2\tx\nfoo\nbar")).toBe("sheet");
    });

    it.each([
        ["time then reference", "1:30    The battle", { startMs: 90000, ref: "The battle" }],
        ["quoted time, comma, dash", '"0:05", - 02.jpg', { startMs: 5000, ref: "02.jpg" }],
        ["reference then time", "The castle | 0:12.5", { startMs: 12500, ref: "The castle" }],
        ["only the end time has a colon", "3 kings 1:10", { startMs: 70000, ref: "3 kings" }],
        ["both plain numbers: the start wins", "3 kings 10", { startMs: 3000, ref: "kings 10" }],
        ["a time alone", "0:42", { startMs: 42000 }],
    ])("cue sheet: %s", (_, line, cue) => {
        const f = parseTimingFile(`# my cues\n// made by hand\n\n${line}`, "sheet");
        expect(f.cues).toEqual([{ line: 4, ...cue }]);
        expect(f.problems).toEqual([]);
    });

    it("cue sheet lines without a time after the first timed line are problems", () => {
        const f = parseTimingFile("Title of my video\n0:01 a\nno time here at all\n0:02 b", "sheet");
        expect(f.cues.map((c) => c.ref)).toEqual(["a", "b"]);
        expect(f.problems).toEqual(['Line 3 has no time that can be read: "no time here at all"']);
    });
});

const labels = Array.from({ length: 10 }, (_, i) => `${String(i + 1).padStart(2, "0")}.jpg`);

describe("matching cues to pictures", () => {
    it("12 subtitles for 10 pictures: two more times than pictures", () => {
        const srt = Array.from(
            { length: 12 },
            (_, i) =>
                `${i + 1}\n00:00:${String(i * 2).padStart(2, "0")},000 --> 00:00:${String(i * 2 + 1).padStart(2, "0")},000\nLine ${i + 1}\n`,
        ).join("\n");
        const m = matchCues(labels, { label: "subs.srt", parsed: parseTimingFile(srt) });
        expect(m.times.map((t) => t.startMs)).toEqual([0, 2000, 4000, 6000, 8000, 10000, 12000, 14000, 16000, 18000]);
        expect(m.times.every((t) => t.source === "subtitles")).toBe(true);
        expect(m.problems).toEqual(["subs.srt has 2 more times than there are pictures. The extra ones are ignored."]);
    });

    it("a reference goes by label, bare label, number, then position", () => {
        const pics = ["The Battle.png", "10.jpg", "01_intro.jpg", "castle.jpg", "x.png"];
        const sheet = [
            "1:30 the battle",
            "0:10 1",
            "0:20 castle.JPG",
            "0:40 5",
            "0:50 10",
            "0:55 nowhere.png",
            "1:00 9",
        ].join("\n");
        const m = matchCues(pics, { label: "cues.txt", parsed: parseTimingFile(sheet, "sheet") });
        expect(m.times.map((t) => t.startMs)).toEqual([90000, 50000, 10000, 20000, 40000]);
        expect(m.problems).toEqual([
            'cues.txt, line 6: there is no picture named "nowhere.png".',
            "cues.txt, line 7: there is no picture 9.",
        ]);
    });

    it("unreferenced cues fill pictures in turn; a second time for a picture is ignored", () => {
        const m = matchCues(["a.jpg", "b.jpg", "c.jpg"], {
            label: "t.txt",
            parsed: parseTimingFile("0:01 b\n0:02\n0:03 b.jpg", "sheet"),
        });
        expect(m.times.map((t) => [t.startMs, t.line])).toEqual([
            [2000, 2],
            [1000, 1],
            [undefined, undefined],
        ]);
        expect(m.problems).toEqual(["t.txt, line 3: b.jpg already has a time from line 1, so this one is ignored."]);
    });

    it("file times win over times in names; names time the pictures the file leaves", () => {
        const pics = ["01_00-05.jpg", "02_00-09.jpg", "03_00-20.jpg"];
        const m = matchCues(pics, { label: "cues.txt", parsed: parseTimingFile("0:06 01_00-05", "sheet") });
        expect(m.times.map((t) => [t.startMs, t.source])).toEqual([
            [6000, "sheet"],
            [9000, "name"],
            [20000, "name"],
        ]);
        expect(m.problems).toEqual(["1 picture has a time in the name and in cues.txt. The time in cues.txt is used."]);
    });

    it("an empty file and a file's own problems are named with the file", () => {
        expect(matchCues(labels, { label: "e.txt", parsed: parseTimingFile("", "sheet") }).problems).toEqual([
            "e.txt has no times in it.",
        ]);
        expect(matchCues(labels, { label: "s.srt", parsed: parseTimingFile("x", "subtitles") }).problems).toEqual([
            "s.srt: No subtitle times were found in this file.",
        ]);
    });
});

describe("the timing file of a folder", () => {
    const f = (...names: string[]) => names.map((name) => ({ name }));
    it.each([
        ["named for cues", f("notes.txt", "cues.txt", "film.srt"), "cues.txt"],
        ["two named: the only subtitles", f("labels.txt", "times.csv", "film.srt"), "film.srt"],
        ["the only file", f("anything.txt"), "anything.txt"],
        ["not clear which", f("a.txt", "b.srt", "c.vtt"), undefined],
    ])("%s", (_, files, name) => {
        expect(folderTimingFile(files)?.name).toBe(name);
    });
});
