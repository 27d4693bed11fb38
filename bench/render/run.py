#!/usr/bin/env python3
"""Render benchmark: a fixed synthetic 60 s 1920x1080 / 30 fps request (12
scenes of 5 s with camera moves, captions and ducked music) rendered with the
CPU encoder through lumarro-cmd, median of 3 runs. Prints output seconds per
wall second, the time of each phase, and the time of one plain x264 "fast"
encode of 60 s of 1080p30 testsrc2 on the same machine (the floor).

usage: bench/render/run.py [path/to/lumarro-cmd] [runs]
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CMD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "lumarro-cmd")
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 3
SECONDS = 60
SCENES = 12


def ffmpeg(*args):
    subprocess.run(["ffmpeg", "-v", "error", "-y", *args], check=True)


def make_request(work):
    pics = []
    sources = ["testsrc2", "smptehdbars", "rgbtestsrc", "mandelbrot"]
    for i, src in enumerate(sources):
        p = os.path.join(work, f"pic{i}.png")
        ffmpeg("-f", "lavfi", "-i", f"{src}=s=2400x1350", "-frames:v", "1", p)
        pics.append(p)
    voice = os.path.join(work, "voice.wav")
    ffmpeg("-f", "lavfi", "-i", f"aevalsrc='0.5*sin(2*PI*220*t)*lt(mod(t,4),3)':s=44100:d={SECONDS}", voice)
    music = os.path.join(work, "music.wav")
    ffmpeg("-f", "lavfi", "-i", "aevalsrc='0.2*sin(2*PI*660*t)':s=44100:d=8", music)
    scenes = []
    per = SECONDS * 1000 // SCENES
    for i in range(SCENES):
        words = [{"word": f"word{k}", "startMs": k * 400, "endMs": k * 400 + 380} for k in range(per // 400)]
        scenes.append({
            "visualPath": pics[i % len(pics)], "visualKind": "image", "durationMs": per,
            "kenBurns": {"startZoom": 1.0, "endZoom": 1.25, "startX": 0.3 if i % 2 else 0.7, "endX": 0.5},
            "words": words,
        })
    caption = {"enabled": True, "font": "DejaVu Sans", "size": 64, "color": "#FFFFFF", "outlineColor": "#000000",
               "outlineSize": 3, "position": "bottom", "wordsPerCaption": 4, "highlightCurrentWord": True,
               "highlightStyle": "color", "highlightColor": "#FFCC00", "highlightBgColor": "#000000"}
    return {"fps": 30, "width": 1920, "height": 1080, "outPath": os.path.join(work, "bench.mp4"),
            "scenes": scenes, "caption": caption, "narration": {"path": voice},
            "music": {"path": music, "volume": 0.4, "duck": 0.8}, "loudness": True}


def render_once(req, env):
    start = time.monotonic()
    phases = {}
    proc = subprocess.Popen([CMD, "render_video", json.dumps({"req": req})], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, env=env)
    current, since = None, start
    for line in proc.stderr:
        if not line.startswith("event render://progress "):
            continue
        phase = json.loads(line.split(" ", 2)[2])["phase"]
        now = time.monotonic()
        if phase != current:
            if current:
                phases[current] = phases.get(current, 0) + now - since
            current, since = phase, now
    proc.wait()
    end = time.monotonic()
    if current:
        phases[current] = phases.get(current, 0) + end - since
    if proc.returncode != 0:
        sys.exit(f"render failed: {proc.stdout.read()}")
    return end - start, phases


def main():
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, XDG_RUNTIME_DIR=work)
        req = make_request(work)
        results = [render_once(req, env) for _ in range(RUNS)]
        total = statistics.median(r[0] for r in results)
        print(f"render: median {total:.1f} s for {SECONDS} s of 1080p30 "
              f"({SECONDS / total:.2f} output-seconds per wall-second)")
        for phase in ["prepare", "scenes", "concat", "layers", "captions", "audio"]:
            times = [r[1].get(phase, 0.0) for r in results]
            if any(times):
                print(f"  {phase:9s} {statistics.median(times):6.1f} s")
        floors = []
        for _ in range(RUNS):
            t = time.monotonic()
            ffmpeg("-f", "lavfi", "-i", f"testsrc2=s=1920x1080:r=30:d={SECONDS}", "-c:v", "libx264",
                   "-preset", "fast", "-pix_fmt", "yuv420p", os.path.join(work, "floor.mp4"))
            floors.append(time.monotonic() - t)
        floor = statistics.median(floors)
        print(f"floor: plain x264 fast encode of {SECONDS} s 1080p30 testsrc2: {floor:.1f} s")
        print(f"ratio render / floor: {total / floor:.2f}")


if __name__ == "__main__":
    main()
