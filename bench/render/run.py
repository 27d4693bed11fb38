#!/usr/bin/env python3
"""Render benchmark: a fixed synthetic 60 s 1920x1080 / 30 fps request (12
scenes of 5 s with camera moves, captions and ducked music) rendered with the
CPU encoder through lumarro-cmd, median of 3 runs. Prints output seconds per
wall second, the time of each phase, the peak memory of the whole process tree
(lumarro-cmd and its ffmpeg children, summed, sampled every 50 ms), and the
ratios against:
- one plain x264 "fast" encode of 60 s of 1080p30 testsrc2 (the floor);
- the render's own x264 settings (CRF 20) on the render's own frames, read
  raw from a file decoded once from the first render of each request (the
  own floor; the dissolves' frames for the renders with dissolves): the
  encode no render of those frames can avoid, so the rest of each ratio is
  the render's own work (the sound, frame hand-over, camera sampling and
  fades, captions, process starts and probes);
- a plain ffmpeg slideshow of the same pictures with the same zoom/pan moves
  (zoompan) and half-second crossfades (xfade), encoded with x264 "fast".
Then the same request with a dissolve between every scene, a 10-minute
640x360 request and a 10-minute 1920x1080 request (120 scenes, passed as
`render_video @FILE`) with their time per output minute and peak memory.

Where the memory goes: at the moment the tree peaked, the resident memory of
each kind of process (the encoder, the program, picture decodes, the sound
mix...), each kind's own peak, and the program's resident memory when it has
just started (its code and libraries, before any frame). Every ffmpeg process
also counts the pages of the shared libraries it maps (about 50 MiB), so the
summed figure counts those once per process; the same peak is also given
with the pages of each library counted once.

The render and the floors run interleaved (render, floor, own floor,
render...), each figure a median with its minimum and maximum, the processor
time (user + system of the whole process tree) beside the wall time. The last
lines are the benchmark table's rows. `--quick` renders 2 s of 320x180 once,
without the slideshow and the 10-minute request, and checks no figure.

Given an earlier build as BASELINE (a lumarro-cmd), each pair also renders
the request with a dissolve into every scene with it (render, earlier
build, floor...), and its rows follow, so the two builds are compared in one
interleaved run.

usage: bench/render/run.py [--quick] [path/to/lumarro-cmd] [runs] [BASELINE]
"""
import json
import os
import statistics
import subprocess
import threading
import shutil
import resource
import platform
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ARGS = [a for a in sys.argv[1:] if a != "--quick"]
QUICK = "--quick" in sys.argv[1:] or os.environ.get("BENCH_QUICK") == "1"
CMD = ARGS[0] if ARGS else os.path.join(ROOT, "build", "lumarro-cmd")
RUNS = 1 if QUICK else int(ARGS[1]) if len(ARGS) > 1 else 3
BASELINE = ARGS[2] if len(ARGS) > 2 else None
SECONDS = 2 if QUICK else 60
SCENES = 2 if QUICK else 12
WIDTH, HEIGHT = (320, 180) if QUICK else (1920, 1080)


def ffmpeg(*args):
    subprocess.run(["ffmpeg", "-v", "error", "-y", *args], check=True)


def make_pictures(work):
    pics = []
    sources = ["testsrc2", "smptehdbars", "rgbtestsrc", "mandelbrot"]
    for i, src in enumerate(sources):
        p = os.path.join(work, f"pic{i}.png")
        ffmpeg("-f", "lavfi", "-i", f"{src}=s=2400x1350", "-frames:v", "1", p)
        pics.append(p)
    return pics


def make_request(work, pics, seconds=SECONDS, scenes_count=SCENES, width=WIDTH, height=HEIGHT, dissolve=False,
                 name="bench.mp4"):
    voice = os.path.join(work, f"voice{seconds}.wav")
    ffmpeg("-f", "lavfi", "-i", f"aevalsrc='0.5*sin(2*PI*220*t)*lt(mod(t,4),3)':s=44100:d={seconds}", voice)
    music = os.path.join(work, "music.wav")
    ffmpeg("-f", "lavfi", "-i", "aevalsrc='0.2*sin(2*PI*660*t)':s=44100:d=8", music)
    scenes = []
    per = seconds * 1000 // scenes_count
    for i in range(scenes_count):
        words = [{"word": f"word{k}", "startMs": k * 400, "endMs": k * 400 + 380} for k in range(per // 400)]
        scene = {
            "visualPath": pics[i % len(pics)], "visualKind": "image", "durationMs": per,
            "kenBurns": {"startZoom": 1.0, "endZoom": 1.25, "startX": 0.3 if i % 2 else 0.7, "endX": 0.5},
            "words": words,
        }
        if dissolve and i > 0:
            scene["transition"] = {"kind": "dissolve", "durationMs": 500}
        scenes.append(scene)
    caption = {"enabled": True, "font": "DejaVu Sans", "size": 64 * height // 1080, "color": "#FFFFFF",
               "outlineColor": "#000000", "outlineSize": 3, "position": "bottom", "wordsPerCaption": 4,
               "highlightCurrentWord": True, "highlightStyle": "color", "highlightColor": "#FFCC00",
               "highlightBgColor": "#000000"}
    return {"fps": 30, "width": width, "height": height, "outPath": os.path.join(work, name),
            "scenes": scenes, "caption": caption, "narration": {"path": voice},
            "music": {"path": music, "volume": 0.4, "duck": 0.8}, "loudness": True}


def tree_rss(root):
    """The summed resident memory (bytes) of `root` and all its descendants."""
    return sum(rss for _, rss in tree_processes(root).values())


def tree_processes(root):
    """{pid: (command line, resident bytes)} of `root` and all its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(ppid, []).append(int(entry))
    found, todo = {}, [root]
    while todo:
        pid = todo.pop()
        todo.extend(children.get(pid, []))
        try:
            with open(f"/proc/{pid}/cmdline") as f:
                command = f.read().replace("\0", " ").strip()
            with open(f"/proc/{pid}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        found[pid] = (command, int(line.split()[1]) * 1024)
        except OSError:
            pass
    return found


def memory_kind(pid, root, command):
    """The kind of one process of a render's tree, for the memory figures."""
    return "the program (lumarro-cmd)" if pid == root else process_kind(command)


def files_counted_once(pids):
    """The summed resident memory (bytes) of the processes with the pages of
    each file they map counted once: their own pages (anonymous, and the
    copies of a library's pages that each process changes) summed, and for
    each file the most any one of them holds of it. The plain sum counts the
    pages of ffmpeg's and the program's libraries again in every process."""
    own, files = 0, {}
    for pid in pids:
        held, path, rss = {}, None, 0
        try:
            with open(f"/proc/{pid}/smaps") as f:
                for line in f:
                    head = line.split(None, 1)[0]
                    if not head.endswith(":"):
                        parts = line.split(None, 5)
                        path = parts[5].strip() if len(parts) > 5 and parts[5].startswith("/") else None
                    elif head == "Rss:":
                        rss = int(line.split()[1]) * 1024
                    elif head == "Anonymous:":
                        anonymous = int(line.split()[1]) * 1024
                        own += anonymous if path else rss
                        if path:
                            held[path] = held.get(path, 0) + rss - anonymous
        except OSError:
            continue
        for path, size in held.items():
            files[path] = max(files.get(path, 0), size)
    return own + sum(files.values())


class PeakMemory:
    """Samples the process tree of `pid` every 50 ms until stopped: the peak
    of the summed resident memory, what each kind of process held at that
    moment, each kind's own peak, and the same peak with the pages of each
    file counted once (read at each new peak)."""

    def __init__(self, pid):
        self.pid, self.peak, self.done = pid, 0, threading.Event()
        self.at_peak, self.own_peaks, self.once_at_peak = {}, {}, 0
        self.thread = threading.Thread(target=self.sample, daemon=True)
        self.thread.start()

    def sample(self):
        while not self.done.wait(0.05):
            kinds = {}
            tree = tree_processes(self.pid)
            for pid, (command, rss) in tree.items():
                kind = memory_kind(pid, self.pid, command)
                kinds[kind] = kinds.get(kind, 0) + rss
                self.own_peaks[kind] = max(self.own_peaks.get(kind, 0), rss)
            total = sum(kinds.values())
            if total > self.peak:
                self.peak, self.at_peak = total, kinds
                self.once_at_peak = files_counted_once(tree)

    def stop(self):
        self.done.set()
        self.thread.join()
        return self.peak


def timed_ffmpeg(work):
    """A folder of ffmpeg and ffprobe stand-ins that run the real programs under
    GNU time, appending each run's processor time and command line to a log:
    the environment that puts them first on PATH, and the log's path."""
    folder = os.path.join(work, "timed-bin")
    os.makedirs(folder, exist_ok=True)
    log = os.path.join(work, "processes.log")
    for name in ("ffmpeg", "ffprobe"):
        real = shutil.which(name)
        with open(os.path.join(folder, name), "w") as f:
            f.write(f'#!/bin/sh\nexec /usr/bin/time -a -o "{log}" -f "%U %S %C" {real} "$@"\n')
        os.chmod(os.path.join(folder, name), 0o755)
    return folder, log


def process_kind(command):
    """What one ffmpeg or ffprobe run of a render did, from its command line."""
    if "ffprobe" in command.split(" ", 1)[0]:
        return "probes"
    # The check of which filter-script option this ffmpeg knows: a null source into a null output.
    if "nullsrc=" in command and "-f null" in command:
        return "probes"
    if "libx264" in command or "h264_" in command or "hevc_" in command:
        return "encoder"
    # The picture and the sound joined into the output (it reads the sound's .m4a, so this comes first).
    if "-c copy" in command or "-c:v copy" in command:
        return "final copy"
    if any(k in command for k in ("loudnorm", "amix", "sidechaincompress", "-c:a", ".m4a", ".wav")):
        return "sound mix"
    if "-f rawvideo" in command and "-filter" not in command and "-vf" not in command:
        return "picture decodes"
    # A picture decoded and filled to the frame once for a camera move: one raw frame, no sound options.
    if "-frames:v 1 -f rawvideo" in command and " -an" not in command:
        return "picture decodes"
    return "scene graphs"


def cpu_by_process(log, total):
    """Processor seconds per kind of process from the stand-ins' log; the rest
    of the tree's total is the program's own."""
    kinds = {}
    if os.path.exists(log):
        with open(log) as f:
            for line in f:
                parts = line.rstrip("\n").split(" ", 2)
                if len(parts) < 3 or not parts[0].replace(".", "").isdigit():
                    continue
                kind = process_kind(parts[2])
                kinds[kind] = kinds.get(kind, 0.0) + float(parts[0]) + float(parts[1])
        os.remove(log)
    kinds["the program (lumarro-cmd)"] = max(total - sum(kinds.values()), 0.0)
    return kinds


def children_cpu():
    """Processor seconds of the children waited for so far (user + system)."""
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def render_once(req, env, work, memory_by_kind=None, program=None):
    """Renders `req` through `lumarro-cmd render_video @FILE` (`program`, else the
    benchmarked build): (seconds, phases, peak bytes, processor seconds). With
    `memory_by_kind` (a list), appends the PeakMemory of the run to it."""
    args = os.path.join(work, "request.json")
    with open(args, "w") as f:
        json.dump({"req": req}, f)
    cpu = children_cpu()
    start = time.monotonic()
    phases = {}
    proc = subprocess.Popen([program or CMD, "render_video", "@" + args], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, env=env)
    memory = PeakMemory(proc.pid)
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
    peak = memory.stop()
    if memory_by_kind is not None:
        memory_by_kind.append(memory)
    if current:
        phases[current] = phases.get(current, 0) + end - since
    if proc.returncode != 0:
        sys.exit(f"render failed: {proc.stdout.read()}")
    return end - start, phases, peak, children_cpu() - cpu


def slideshow(work, pics):
    """A plain ffmpeg slideshow of the bench request's pictures and moves with
    half-second crossfades, 60 s of 1080p30 encoded with x264 "fast"."""
    per, fade = SECONDS / SCENES, 0.5
    args, chains = [], []
    for i in range(SCENES):
        args += ["-i", pics[i % len(pics)]]
        length = per + (fade if i < SCENES - 1 else 0)
        frames = round(length * 30)
        start_x = 0.3 if i % 2 else 0.7
        p = f"(on/{frames - 1})"
        chains.append(
            f"[{i}:v]scale=1920:1080:force_original_aspect_ratio=increase,crop=1920:1080,"
            f"zoompan=z='1+0.25*{p}':x='(iw-iw/zoom)*({start_x}+{0.5 - start_x}*{p})':y='(ih-ih/zoom)/2':"
            f"d={frames}:s=1920x1080:fps=30,setsar=1,format=yuv420p[s{i}]")
    last = "s0"
    for i in range(1, SCENES):
        out = f"x{i}"
        chains.append(f"[{last}][s{i}]xfade=transition=fade:duration={fade}:offset={per * i:.3f}[{out}]")
        last = out
    t = time.monotonic()
    ffmpeg(*args, "-filter_complex", ";".join(chains), "-map", f"[{last}]", "-c:v", "libx264", "-preset", "fast",
           "-pix_fmt", "yuv420p", os.path.join(work, "slideshow.mp4"))
    return time.monotonic() - t


def report(label, results):
    total = statistics.median(r[0] for r in results)
    peak = max(r[2] for r in results)
    print(f"{label}: median {total:.1f} s ({SECONDS / total:.2f} output-seconds per wall-second), "
          f"peak memory {peak / 2**20:.0f} MiB")
    for phase in ["prepare", "scenes", "concat", "layers", "captions", "audio"]:
        times = [r[1].get(phase, 0.0) for r in results]
        if any(times):
            print(f"  {phase:9s} {statistics.median(times):6.1f} s")
    return total


def floor_once(work):
    """One plain x264 "fast" encode of the request's length of testsrc2: (seconds, processor seconds)."""
    cpu, t = children_cpu(), time.monotonic()
    ffmpeg("-f", "lavfi", "-i", f"testsrc2=s={WIDTH}x{HEIGHT}:r=30:d={SECONDS}", "-c:v", "libx264",
           "-preset", "fast", "-pix_fmt", "yuv420p", os.path.join(work, "floor.mp4"))
    return time.monotonic() - t, children_cpu() - cpu


def raw_frames_of(video, work, name):
    """The frames of a rendered video decoded once into a raw yuv420p file,
    for the floor on the render's own frames."""
    raw = os.path.join(work, name)
    ffmpeg("-i", video, "-map", "0:v", "-f", "rawvideo", "-pix_fmt", "yuv420p", raw)
    return raw


def own_floor_once(raw, work):
    """The render's own x264 settings (those of the CPU encoder: "fast" from
    721 pixels wide, CRF 20, every core) on the render's own frames, read raw
    from a file: the encode that no render of those frames can avoid.
    (seconds, processor seconds, peak resident bytes: x264's own memory)."""
    preset = "fast" if WIDTH > 720 else "veryfast"
    cpu, t = children_cpu(), time.monotonic()
    proc = subprocess.Popen(
        ["ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-video_size", f"{WIDTH}x{HEIGHT}",
         "-framerate", "30", "-i", raw, "-c:v", "libx264", "-preset", preset, "-crf", "20", "-pix_fmt", "yuv420p",
         "-threads", "0", "-an", os.path.join(work, "own-floor.mp4")])
    memory = PeakMemory(proc.pid)
    if proc.wait() != 0:
        sys.exit("the own floor's encode failed")
    seconds = time.monotonic() - t
    return seconds, children_cpu() - cpu, memory.stop()


def mib(size):
    return f"{size / 2**20:.0f} MiB"


def spread(values, unit=" s", digits=1):
    """The median of the values with their minimum and maximum."""
    v = sorted(values)
    return f"{statistics.median(v):.{digits}f}{unit} ({v[0]:.{digits}f}-{v[-1]:.{digits}f})"


def idle_program_rss(env, program=None):
    """The program's peak resident memory (bytes) when it has just started: a
    command that reads its request and fails before any work."""
    proc = subprocess.Popen([program or CMD, "render_video", "{}"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            env=env)
    _, _, usage = os.wait4(proc.pid, 0)
    proc.returncode = 0
    return usage.ru_maxrss * 1024


def memory_rows(label, memories, idle):
    """The rows telling where the memory of the tree's largest peak went."""
    top = max(memories, key=lambda m: m.peak)
    at_peak = sorted(top.at_peak.items(), key=lambda kv: -kv[1])
    own = sorted(top.own_peaks.items(), key=lambda kv: -kv[1])
    program = top.at_peak.get("the program (lumarro-cmd)", 0)
    print(f"{label}: at the peak of {mib(top.peak)}: " + ", ".join(f"{k} {mib(v)}" for k, v in at_peak))
    print(f"{label}: each kind's own peak: " + ", ".join(f"{k} {mib(v)}" for k, v in own))
    print(f"{label}: the program just started holds {mib(idle)}, at the peak {mib(max(program - idle, 0))} more")
    print(f"{label}: the peak with the pages of each library counted once: {mib(top.once_at_peak)}")
    return [(f"{label}: peak memory by process", ", ".join(f"{k} {mib(v)}" for k, v in at_peak),
             f"the program just started: {mib(idle)}", ""),
            (f"{label}: the same peak with the pages of each library counted once", mib(top.once_at_peak), "", "")]


def load():
    """The cores the benchmark may run on (of the machine's, when it is pinned
    to some) and the load average."""
    usable, cores = len(os.sched_getaffinity(0)), os.cpu_count()
    which = f"{usable} cores" if usable == cores else f"{usable} of {cores} cores"
    return f"{which}, load {os.getloadavg()[0]:.2f}"


def row(what, figure, reference, ratio):
    print(f"| {what} | {figure} | {reference} | {ratio} | {load()} |")


def main():
    with tempfile.TemporaryDirectory() as work:
        timed_bin, process_log = timed_ffmpeg(work)
        env = dict(os.environ, XDG_RUNTIME_DIR=work, PATH=timed_bin + os.pathsep + os.environ["PATH"])
        pics = make_pictures(work)
        # Interleaved: render, render with dissolves, floor, then again.
        plain, dissolved, floors, kinds, memories = [], [], [], {}, []
        earlier, earlier_memories, own_floors, own_dissolved_floors, raw, raw_dissolved = [], [], [], [], None, None
        for _ in range(RUNS):
            plain.append(render_once(make_request(work, pics), env, work, memories))
            raw = raw or raw_frames_of(os.path.join(work, "bench.mp4"), work, "own-frames.yuv")
            for kind, seconds in cpu_by_process(process_log, plain[-1][3]).items():
                kinds[kind] = kinds.get(kind, 0.0) + seconds
            dissolved.append(render_once(make_request(work, pics, dissolve=True), env, work))
            raw_dissolved = raw_dissolved or raw_frames_of(os.path.join(work, "bench.mp4"), work,
                                                           "own-dissolved-frames.yuv")
            cpu_by_process(process_log, 0)
            if BASELINE:
                earlier.append(render_once(make_request(work, pics, dissolve=True), env, work, earlier_memories,
                                           BASELINE))
                cpu_by_process(process_log, 0)
            floors.append(floor_once(work))
            own_floors.append(own_floor_once(raw, work))
            own_dissolved_floors.append(own_floor_once(raw_dissolved, work))
        os.remove(raw)
        os.remove(raw_dissolved)
        total = report("render", plain)
        dissolves = report("render with dissolves", dissolved)
        floor = statistics.median(f[0] for f in floors)
        floor_cpu = statistics.median(f[1] for f in floors)
        print(f"floor: plain x264 fast encode of {SECONDS} s {WIDTH}x{HEIGHT} 30 fps testsrc2: {floor:.1f} s, "
              f"{floor_cpu:.1f} s of processor time")
        print(f"ratio render / floor: {total / floor:.2f}   with dissolves: {dissolves / floor:.2f}")
        for label, own_runs in (("render", own_floors), ("render with dissolves", own_dissolved_floors)):
            print(f"own floor of the {label}: its x264 settings on its own frames read raw: "
                  f"{statistics.median(f[0] for f in own_runs):.1f} s, "
                  f"{statistics.median(f[1] for f in own_runs):.1f} s of processor time")
        rows = []
        # Each request against the encode of its own frames (the dissolves' frames for the renders with dissolves).
        compared = [("render", plain, own_floors),
                    ("render with a dissolve into every scene", dissolved, own_dissolved_floors)]
        if BASELINE:
            compared.append(("the earlier build's render with a dissolve into every scene", earlier,
                             own_dissolved_floors))
        for label, results, own_floors in compared:
            walls = [r[0] / f[0] for r, f in zip(results, floors)]
            cpus = [r[3] / f[1] for r, f in zip(results, floors)]
            name = f"{label}, {SECONDS} s {WIDTH}x{HEIGHT}"
            rows.append((f"{name}: wall", spread([r[0] for r in results]), f"floor {spread([f[0] for f in floors])}",
                         spread(walls, "", 2)))
            rows.append((f"{name}: processor time", spread([r[3] for r in results]),
                         f"floor {spread([f[1] for f in floors])}", spread(cpus, "", 2)))
            # Against x264's own peak on the same frames: what the render adds to the encode it cannot avoid.
            peak, own_peak = max(r[2] for r in results), max(f[2] for f in own_floors)
            rows.append((f"{name}: peak memory of the process tree", mib(peak), f"x264's own {mib(own_peak)}",
                         f"{peak / own_peak:.2f}"))
            rows.append((f"{name}: peak memory above x264's own", mib(peak - own_peak), "target 90 MB (86 MiB)", ""))
            # The same against the encode of the render's own frames with its own settings.
            walls = [r[0] / f[0] for r, f in zip(results, own_floors)]
            cpus = [r[3] / f[1] for r, f in zip(results, own_floors)]
            rows.append((f"{name}: wall against its own frames' encode",
                         spread([r[0] for r in results]), f"own floor {spread([f[0] for f in own_floors])}",
                         spread(walls, "", 2)))
            rows.append((f"{name}: processor time against its own frames' encode",
                         spread([r[3] for r in results]), f"own floor {spread([f[1] for f in own_floors])}",
                         spread(cpus, "", 2)))
        spent = sum(kinds.values()) or 1.0
        shares = sorted(kinds.items(), key=lambda kv: -kv[1])
        print("render: processor time by process: " +
              ", ".join(f"{k} {v / RUNS:.1f} s ({100 * v / spent:.1f} %)" for k, v in shares))
        rows.append((f"render, {SECONDS} s {WIDTH}x{HEIGHT}: processor time by process",
                     ", ".join(f"{k} {100 * v / spent:.1f} %" for k, v in shares), "", ""))
        idle = idle_program_rss(env)
        rows += memory_rows(f"render, {SECONDS} s {WIDTH}x{HEIGHT}", memories, idle)
        if BASELINE:
            rows += memory_rows(f"the earlier build's render with dissolves, {SECONDS} s {WIDTH}x{HEIGHT}",
                                earlier_memories, idle_program_rss(env, BASELINE))
        if not QUICK:
            shows = [slideshow(work, pics) for _ in range(RUNS)]
            show = statistics.median(shows)
            print(f"slideshow: plain ffmpeg zoompan + xfade slideshow of the same pictures: {show:.1f} s "
                  f"({show / floor:.2f} x floor)")
            print(f"ratio render / slideshow: {total / show:.2f}   with dissolves: {dissolves / show:.2f}")
            rows.append(("plain ffmpeg zoompan + xfade slideshow: wall", spread(shows),
                         f"floor {floor:.1f} s", f"{show / floor:.2f}"))
            long_req = make_request(work, pics, seconds=600, scenes_count=120, width=640, height=360,
                                    name="long.mp4")
            seconds, _, peak, _ = render_once(long_req, env, work)
            print(f"10-minute 640x360 render: {seconds:.1f} s ({seconds / 10:.1f} s per output minute), "
                  f"peak memory {peak / 2**20:.0f} MiB")
            rows.append(("10-minute 640x360 render: seconds per output minute", f"{seconds / 10:.1f} s",
                         f"{total / SECONDS * 60:.1f} s per minute at 1080p", ""))
            # The same ten minutes at full HD, against the 60 s render's pace.
            long_req = make_request(work, pics, seconds=600, scenes_count=120, name="long1080.mp4")
            long_memories = []
            seconds, _, peak, cpu = render_once(long_req, env, work, long_memories)
            per_minute, short_per_minute = seconds / 10, total / SECONDS * 60
            print(f"10-minute 1920x1080 render: {seconds:.1f} s ({per_minute:.1f} s per output minute), "
                  f"{cpu:.1f} s of processor time, peak memory {peak / 2**20:.0f} MiB")
            rows.append(("10-minute 1920x1080 render: seconds per output minute", f"{per_minute:.1f} s",
                         f"{short_per_minute:.1f} s per minute for 60 s", f"{per_minute / short_per_minute:.2f}"))
            rows.append(("10-minute 1920x1080 render: peak memory of the process tree", f"{peak / 2**20:.0f} MiB",
                         "", ""))
            rows += memory_rows("10-minute 1920x1080 render", long_memories, idle)
        print(f"# {platform.processor() or platform.machine()}, {load()}")
        for r in rows:
            row(*r)


if __name__ == "__main__":
    main()
