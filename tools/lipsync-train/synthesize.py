#!/usr/bin/python3
"""Speech for the lip-sync network: sentences spoken by festival's voices,
with the phone times festival reports turned into one mouth-shape class per
10 ms analysis frame.

    synthesize.py --voice kal|ked|slt --set train|heldout --count N --out DIR [--jobs J]

writes, for each sentence i, DIR/NNNN.f32 (16 kHz mono little-endian floats),
DIR/NNNN.phones (one "start end phone" line per phone, seconds) and
DIR/NNNN.cls (one class byte per analysis frame). Only the standard library
and festival are needed, so the held-out check can run it anywhere festival
and its voices are installed. The sentences come from a seeded generator,
so a run gives the same speech every time.
"""
import argparse
import concurrent.futures
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))

VOICES = {
    "kal": "voice_kal_diphone",
    "ked": "voice_ked_diphone",
    "slt": "voice_cmu_us_slt_arctic_hts",
}
# Each set and voice has its own sentences.
SEEDS = {("train", "kal"): 11, ("train", "ked"): 12, ("heldout", "slt"): 31, ("heldout", "kal"): 32, ("heldout", "ked"): 33}

SAMPLE_RATE = 16000
WINDOW = 400
HOP = 160
# The class an analysis frame learns is the mouth shape at the start of the
# frame three frames earlier: the program shows a video frame at time t the
# decision of analysis frame round(t / 10 ms) + 3.
LOOKAHEAD_FRAMES = 3

ADJECTIVES = """quiet heavy bright yellow smooth ancient broken careful cheerful foolish gentle hungry
jealous modern narrow plain purple shallow thick rough loud sharp huge tiny ugly wooden vivid warm cold
sleepy proud brave clumsy eager famous fancy giant golden hollow lucky mighty muddy noisy odd orange pale
""".split()
NOUNS = """farmer boxes bridge village teacher window garden kitchen engine mountain river doctor
pilot sailor harbour castle forest jungle market museum orchestra pebble puzzle rabbit shadow
thunder treasure umbrella voyage whistle zebra yacht jacket cheese fishing machine judge chair shoe
measure vision orange lamp bubble church giraffe butterfly ship wolf book pocket feather pumpkin
""".split()
VERBS = """carried painted followed visited measured pushed watched borrowed cleaned fixed
jumped over chased opened closed washed touched crossed built dropped shared shook threw bought
caught taught brought thought about judged moved loved warned joined reached lifted pulled
""".split()
ADVERBS = """slowly quickly quietly early gladly bravely eagerly often rarely always never
suddenly happily loudly gently boldly freely truly""".split()
PLACES = """across the bridge, beside the river, under the old oak, through the thick fog, behind
the church, near the harbour, along the narrow road, inside the huge museum, over the muddy field,
into the shallow pool, at the village market, beyond the purple hills""".split(",")
NUMBERS = """two three four five six seven eight nine ten eleven twelve twenty thirty fifty
hundred""".split()
NAMES = """Judith Charles Mabel Peter Olivia George Zachary Vivian Thomas Hugo Isabel Rosa""".split()


def sentences(set_name, voice, count):
    rng = random.Random(SEEDS.get((set_name, voice), 99))
    out = []
    for _ in range(count):
        kind = rng.randrange(5)
        a, b = rng.choice(ADJECTIVES), rng.choice(ADJECTIVES)
        n1, n2 = rng.choice(NOUNS), rng.choice(NOUNS)
        v, adv = rng.choice(VERBS), rng.choice(ADVERBS)
        place, num, name = rng.choice(PLACES).strip(), rng.choice(NUMBERS), rng.choice(NAMES)
        if kind == 0:
            s = f"The {a} {n1} {adv} {v} {num} {b} {n2} {place}."
        elif kind == 1:
            s = f"{name} {v} the {a} {n1}, and then the {n2} {v} {place}."
        elif kind == 2:
            s = f"Why did the {a} {n1} {v.split()[0]} the {n2} {place}?"
        elif kind == 3:
            s = f"{name} said that {num} {b} {n2}s were {adv} {v} by the {n1}."
        else:
            s = f"After {num} years, the {n1} {adv} {v} {name}'s {b} {n2}."
        out.append(s)
    return out


def load_shapes():
    shapes = {}
    with open(os.path.join(HERE, "phone_shapes.tsv")) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                phone, cls = line.split("\t")
                shapes[phone] = int(cls)
    return shapes


REST = 6


def frame_classes(phones, samples, shapes, stretch=1.0):
    """One class per analysis frame; phone times are divided by `stretch`
    (speech sped up by that factor)."""
    n = 0 if samples < WINDOW else 1 + (samples - WINDOW) // HOP
    out = bytearray(n)
    j = 0
    for m in range(n):
        t = (m - LOOKAHEAD_FRAMES) * HOP / SAMPLE_RATE
        cls = REST
        if t >= 0:
            while j < len(phones) and phones[j][1] / stretch <= t:
                j += 1
            if j < len(phones) and phones[j][0] / stretch <= t:
                cls = shapes.get(phones[j][2], REST)
        out[m] = cls
    return bytes(out)


def read_segs(path):
    """festival's xlabel segment file: "end 100 phone" lines after "#"."""
    phones = []
    start = 0.0
    body = False
    with open(path) as f:
        for line in f:
            if not body:
                body = line.strip() == "#"
                continue
            parts = line.split()
            if len(parts) >= 3:
                end = float(parts[0])
                phones.append((start, end, parts[2]))
                start = end
    return phones


def scheme_text(text):
    return text.replace("\\", "").replace('"', "")


def synthesize_chunk(voice, items, out_dir):
    """Runs festival once for a list of (index, sentence)."""
    with tempfile.TemporaryDirectory() as tmp:
        script = [f"({VOICES[voice]})"]
        for i, text in items:
            base = os.path.join(tmp, f"{i:04d}")
            script.append(f'(set! utt (Utterance Text "{scheme_text(text)}"))')
            script.append("(utt.synth utt)")
            script.append(f"(utt.wave.resample utt {SAMPLE_RATE})")
            script.append(f'(utt.save.wave utt "{base}.wav" \'riff)')
            script.append(f'(utt.save.segs utt "{base}.segs")')
        path = os.path.join(tmp, "script.scm")
        with open(path, "w") as f:
            f.write("\n".join(script) + "\n")
        subprocess.run(["festival", "-b", path], check=True, stdout=subprocess.DEVNULL, timeout=1200)
        shapes = load_shapes()
        for i, _ in items:
            base = os.path.join(tmp, f"{i:04d}")
            with wave.open(base + ".wav") as w:
                if w.getframerate() != SAMPLE_RATE or w.getnchannels() != 1 or w.getsampwidth() != 2:
                    raise SystemExit(f"festival wrote an unexpected wave for sentence {i}")
                pcm = w.readframes(w.getnframes())
            count = len(pcm) // 2
            values = struct.unpack(f"<{count}h", pcm)
            phones = read_segs(base + ".segs")
            target = os.path.join(out_dir, f"{i:04d}")
            with open(target + ".f32", "wb") as f:
                f.write(struct.pack(f"<{count}f", *(v / 32768.0 for v in values)))
            with open(target + ".phones", "w") as f:
                f.writelines(f"{s:.4f} {e:.4f} {p}\n" for s, e, p in phones)
            with open(target + ".cls", "wb") as f:
                f.write(frame_classes(phones, count, shapes))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--voice", choices=sorted(VOICES), required=True)
    p.add_argument("--set", choices=["train", "heldout"], required=True)
    p.add_argument("--count", type=int, required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--jobs", type=int, default=2)
    a = p.parse_args()
    os.makedirs(a.out, exist_ok=True)
    items = list(enumerate(sentences(a.set, a.voice, a.count)))
    chunks = [items[k :: a.jobs] for k in range(a.jobs)]
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        for f in [pool.submit(synthesize_chunk, a.voice, c, a.out) for c in chunks if c]:
            f.result()
    with open(os.path.join(a.out, "sentences.txt"), "w") as f:
        f.writelines(f"{i:04d} {s}\n" for i, s in items)


if __name__ == "__main__":
    sys.exit(main())
