#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Times the real app's drawn frames in an X display (run it under xvfb-run): the colour-effects
screen with a 12 MP photo loaded, its strip flicked to and fro. Each frame is timed by the host
itself (TINTA_FRAME_TIMES) from the start of its drawing to the end of the copy to the window,
so the figure holds the drawing, the upload and the present of what changed.

Usage: frames.py TINTA ASSETS FIXTURES > RESULT.json   (Google Benchmark's JSON layout, so that
bench/report.py reads HostFlickFrame/colour_effects#median_ms, #p99_ms and #spread_pct)
"""
import json
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from xwindow import geometry, window_of

FLICKS = 24  # each one a drag across the strip and its glide


def to_window(size, x, y):
    """A stage point as the host maps it: scaled to fit, centred."""
    w, h = size
    s = min(w / 720, h / 1280)
    ox, oy = int((w - round(720 * s)) // 2), int((h - round(1280 * s)) // 2)
    return round(x * s + ox), round(y * s + oy)


def click(wid, size, x, y):
    wx, wy = to_window(size, x, y)
    subprocess.run(["xdotool", "mousemove", "--window", wid, str(wx), str(wy), "sleep", "0.1", "click", "1"],
                   check=True)


def flick(wid, size, x1, x2, y):
    """A fast drag along the strip, one move a display frame, then the release."""
    (a, wy), (b, _) = to_window(size, x1, y), to_window(size, x2, y)
    steps = 8
    cmd = ["xdotool", "mousemove", "--window", wid, str(a), str(wy), "sleep", "0.05", "mousedown", "1"]
    for i in range(1, steps + 1):
        cmd += ["mousemove", "--window", wid, str(a + (b - a) * i // steps), str(wy), "sleep", "0.016"]
    cmd += ["mouseup", "1"]
    subprocess.run(cmd, check=True)


def point(scene_point, assets, path):
    out = subprocess.run([sys.executable, scene_point, assets, path], capture_output=True, text=True, check=True)
    x, y = out.stdout.split()
    return float(x), float(y)


def entry(name, frames):
    times = sorted(frames)
    p99 = times[min(len(times) - 1, int(0.99 * len(times)))]
    median = statistics.median(times)
    # The spread: how far apart the medians of the first and second half of the frames lie.
    half = len(frames) // 2
    a, b = statistics.median(frames[:half]), statistics.median(frames[half:])
    spread = abs(a - b) / median * 100 if median > 0 else 0
    return {"name": name, "run_name": name, "run_type": "iteration", "iterations": len(times),
            "real_time": median, "cpu_time": median, "time_unit": "ms", "median_ms": median, "p99_ms": p99,
            "frames": len(times), "spread_pct": spread}


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    tinta, assets, fixtures = argv[1:]
    scene_point = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e", "scene_point.py")
    with tempfile.TemporaryDirectory() as work:
        gallery = os.path.join(work, "gallery")
        os.mkdir(gallery)
        # A 12 MP camera photo: a real one, enlarged to 4000 x 3000.
        subprocess.run(["convert", os.path.join(fixtures, "photos", "after-the-rain.jpg"), "-resize", "4000x3000!",
                        "-quality", "92", os.path.join(gallery, "photo.jpg")], check=True)
        times_file = os.path.join(work, "frames.txt")
        env = dict(os.environ, TINTA_GALLERY=gallery, TINTA_ASSETS=assets, TINTA_FRAME_TIMES=times_file)
        app = subprocess.Popen([tinta], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wid = window_of(app.pid)
            size = geometry(wid)
            time.sleep(1.0)
            click(wid, size, *point(scene_point, assets, "mainMenu/b_color"))
            time.sleep(1.5)
            click(wid, size, *point(scene_point, assets, "colorEffectsScreen/btnSearch2B"))
            time.sleep(1.5)
            click(wid, size, 132, 232)  # the picker's first cell
            time.sleep(4.0)  # the decode and the first frame with the thumbnails
            _, y = point(scene_point, assets, "colorEffectsScreen/tira/mascara2B")
            t0 = time.monotonic() * 1e3
            for i in range(FLICKS):
                if i % 2 == 0:
                    flick(wid, size, 620, 160, y)
                else:
                    flick(wid, size, 160, 620, y)
                time.sleep(0.8)  # the glide
            t1 = time.monotonic() * 1e3
        finally:
            app.send_signal(signal.SIGTERM)
            try:
                app.wait(timeout=10)
            except subprocess.TimeoutExpired:
                app.kill()
                app.wait()
        frames = []
        with open(times_file, encoding="utf-8") as f:
            for line in f:
                start, length = map(float, line.split())
                if t0 <= start <= t1:
                    frames.append(length)
    if len(frames) < 100:
        print(f"only {len(frames)} frames drawn while flicking", file=sys.stderr)
        return 1
    json.dump({"context": {"measured": "the real host's drawn frames, drawing to present, flicking a strip"},
               "benchmarks": [entry("HostFlickFrame/colour_effects", frames)]}, sys.stdout, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
