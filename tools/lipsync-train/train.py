#!/usr/bin/python3
"""Trains the lip-sync network and writes its table (assets/lipsync/model.f32).

    nice tools/lipsync-train/train.py --features build/lipsync-features [--work DIR] [--count N]

1. Speech: festival's kal and ked voices speak N seeded sentences each
   (synthesize.py), with the phone times festival reports.
2. Variants of every sentence: sped up by 1.0, 1.12, 1.25 and 1.4 (which also
   raises every frequency, so two male voices stand in for higher voices too),
   at random loudness, some with faint noise; the phone times are scaled with
   them and give one mouth-shape class per analysis frame.
3. Features: the program's own feature code (lipsync-features) on each variant.
4. Normalisation: the features' mean and variance, scale 1 and shift 0.
5. The network (two GRU layers of 80 units and a linear layer over 12
   classes, the program's layout) is trained on CPU with a fixed seed on
   random 300-frame stretches of the concatenated speech.
6. Export: the 68,489 floats in the program's table layout, the mel
   filterbank taken from lipsync-features.

The held-out voice (slt) is never used here; the program's tests judge the
table on it.
"""
import argparse
import os
import subprocess
import sys
import time

import numpy as np
import torch
from torch import nn

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import synthesize  # noqa: E402

SEED = 20261214
STRETCHES = [1.0, 1.12, 1.25, 1.4]
TABLE_FLOATS = 68489
FEATURES = 26
HIDDEN = 80
CLASSES = 12


def read_floats(path):
    return np.fromfile(path, dtype="<f4")


def read_phones(path):
    out = []
    with open(path) as f:
        for line in f:
            s, e, p = line.split()
            out.append((float(s), float(e), p))
    return out


def stretched(x, factor):
    """The signal played `factor` times faster (linear interpolation)."""
    if factor == 1.0:
        return x.copy()
    count = int(len(x) / factor)
    positions = np.arange(count, dtype=np.float64) * factor
    return np.interp(positions, np.arange(len(x), dtype=np.float64), x.astype(np.float64)).astype(np.float32)


def make_variants(args, rng, shapes):
    """Features and frame classes of every variant, as two lists of arrays."""
    variants_dir = os.path.join(args.work, "variants")
    os.makedirs(variants_dir, exist_ok=True)
    jobs, labels = [], []
    for voice in ("kal", "ked"):
        d = os.path.join(args.work, voice)
        if not os.path.exists(os.path.join(d, "sentences.txt")):
            print(f"synthesising {args.count} sentences with {voice}", flush=True)
            subprocess.run([sys.executable, os.path.join(HERE, "synthesize.py"), "--voice", voice, "--set", "train",
                            "--count", str(args.count), "--out", d, "--jobs", str(args.jobs)], check=True)
        for i in range(args.count):
            base = os.path.join(d, f"{i:04d}")
            x = read_floats(base + ".f32")
            phones = read_phones(base + ".phones")
            for k, factor in enumerate(STRETCHES):
                y = stretched(x, factor) * np.float32(10 ** rng.uniform(-0.6, 0.3))
                if rng.random() < 0.5:
                    y = y + (rng.standard_normal(len(y)) * 10 ** rng.uniform(-4.5, -3)).astype(np.float32)
                name = os.path.join(variants_dir, f"{voice}-{i:04d}-{k}")
                y.astype("<f4").tofile(name + ".f32")
                jobs.append(name)
                labels.append(np.frombuffer(synthesize.frame_classes(phones, len(y), shapes, factor), dtype=np.uint8))
    # One run of the feature tool for all variants.
    list_path = os.path.join(args.work, "variants.list")
    with open(list_path, "w") as f:
        f.writelines(f"{name}.f32 {name}.feat\n" for name in jobs)
    subprocess.run([args.features, "--list", list_path], check=True)
    feats = [read_floats(name + ".feat").reshape(-1, FEATURES) for name in jobs]
    for f, c in zip(feats, labels):
        assert len(f) == len(c)
    return feats, labels


class Net(nn.Module):
    def __init__(self):
        super().__init__()
        self.gru = nn.GRU(FEATURES, HIDDEN, num_layers=2, batch_first=True)
        self.out = nn.Linear(HIDDEN, CLASSES)

    def forward(self, x):
        h, _ = self.gru(x)
        return self.out(h)


def export(net, mean, var, mel, path):
    g = net.gru
    parts = [
        np.ones(FEATURES), np.zeros(FEATURES), mean, var,
        g.weight_ih_l0, g.weight_hh_l0, g.bias_ih_l0, g.bias_hh_l0,
        g.weight_ih_l1, g.weight_hh_l1, g.bias_ih_l1, g.bias_hh_l1,
        net.out.weight, net.out.bias, mel,
    ]
    flat = [p.detach().numpy().reshape(-1) if torch.is_tensor(p) else np.asarray(p).reshape(-1) for p in parts]
    table = np.concatenate(flat).astype("<f4")
    assert table.size == TABLE_FLOATS, table.size
    table.tofile(path)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--features", required=True, help="the built lipsync-features tool")
    p.add_argument("--work", default="/tmp/lumarro-lipsync-train")
    p.add_argument("--count", type=int, default=300, help="sentences per training voice")
    p.add_argument("--steps", type=int, default=900)
    p.add_argument("--jobs", type=int, default=4)
    p.add_argument("--out", default=os.path.join(ROOT, "assets", "lipsync", "model.f32"))
    args = p.parse_args()
    os.makedirs(args.work, exist_ok=True)
    started = time.time()

    torch.manual_seed(SEED)
    torch.set_num_threads(1)  # the same sums on every machine; also the fastest here
    rng = np.random.default_rng(SEED)
    shapes = synthesize.load_shapes()
    feats, labels = make_variants(args, rng, shapes)
    x = np.concatenate(feats)
    y = np.concatenate(labels).astype(np.int64)
    mean = x.astype(np.float64).mean(axis=0)
    var = x.astype(np.float64).var(axis=0)
    xn = ((x - mean) / np.sqrt(var + 1e-5)).astype(np.float32)
    counts = np.bincount(y, minlength=CLASSES)
    print(f"{len(feats)} variants, {len(y)} frames ({len(y) / 100 / 60:.1f} min); classes {counts.tolist()}",
          flush=True)

    net = Net()
    opt = torch.optim.Adam(net.parameters(), lr=3e-3)
    sched = torch.optim.lr_scheduler.OneCycleLR(opt, max_lr=4e-3, total_steps=args.steps)
    loss_fn = nn.CrossEntropyLoss()
    xt, yt = torch.from_numpy(xn), torch.from_numpy(y)
    span, batch = 250, 32
    for step in range(args.steps):
        starts = torch.from_numpy(rng.integers(0, len(y) - span, batch))
        idx = starts[:, None] + torch.arange(span)[None, :]
        logits = net(xt[idx])
        loss = loss_fn(logits.reshape(-1, CLASSES), yt[idx].reshape(-1))
        opt.zero_grad()
        loss.backward()
        nn.utils.clip_grad_norm_(net.parameters(), 1.0)
        opt.step()
        sched.step()
        if step % 100 == 0 or step == args.steps - 1:
            acc = (logits.argmax(-1) == yt[idx]).float().mean().item()
            print(f"step {step}: loss {loss.item():.3f}, batch accuracy {acc:.3f}, {time.time() - started:.0f} s",
                  flush=True)

    mel_path = os.path.join(args.work, "mel.f32")
    subprocess.run([args.features, "--mel", mel_path], check=True)
    export(net, mean, var, read_floats(mel_path), args.out)
    print(f"wrote {args.out} in {time.time() - started:.0f} s", flush=True)


if __name__ == "__main__":
    sys.exit(main())
