// Times (in processor time) the script splitting of a two-hour script on one core: statistics, the scene split and the picture counts
// (target 100 ms together), and the recording plan over its timed words (target 150 ms). Prints one line per
// measurement and fails when a median is over its target.
import { it } from "vitest";
import { time, quick } from "../cpuTime";
import { scriptStats } from "../../ui/src/script/sentences";
import { splitScript } from "../../ui/src/script/split";
import { pictureEstimate } from "../../ui/src/screens/wizard/wizardModel";
import { recordingPlan } from "../../ui/src/script/recording";
import { numberedList } from "../../ui/src/script/lists";

const VOCAB = "river stone harbour lantern market winter engine letter garden soldier island bridge signal".split(" ");

/** A script of 1,200 sentences of 15 words (18,000 words) in paragraphs of four, with a 15-entry countdown. */
function twoHourScript(): string {
    const paras: string[] = [];
    let n = 0;
    const sentence = () => {
        const words = Array.from({ length: 12 }, (_, i) => VOCAB[(n * 7 + i * 3) % VOCAB.length]);
        n++;
        return `The ${words.join(" ")} ends here.`;
    };
    for (let p = 0; p < 300; p++) {
        const body = [sentence(), sentence(), sentence(), sentence()];
        if (p >= 100 && p < 115) body[0] = `Number ${115 - p}: The ${VOCAB[p % VOCAB.length]} of the far north, first seen there long ago.`;
        paras.push(body.join(" "));
    }
    return paras.join("\n\n");
}



it("splits a two-hour script within its targets", () => {
    const script = twoHourScript();
    const words = script.split(/\s+/u).filter(Boolean);
    const timed = words.map((w, i) => ({ word: w, startMs: i * 400, endMs: i * 400 + 330 }));
    const stats = scriptStats(script);
    const split = time(() => {
        scriptStats(script);
        pictureEstimate(splitScript(script, "auto", 0));
    });
    const plan = time(() => recordingPlan(script, timed, words.length * 400));
    const list = numberedList(script);
    console.log(`# ${stats.words} words, ${stats.sentences} sentences, a list of ${list?.entries.length ?? 0}, ${splitScript(script, "auto", 0).length} scenes`);
    console.log(`statistics + split + pictures: ${split.toFixed(1)} ms (target 100 ms)`);
    console.log(`recording plan: ${plan.toFixed(1)} ms (target 150 ms)`);
    if (!quick && (split > 100 || plan > 150)) throw new Error("over target");
});
