#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Counts how often the real app's main thread wakes up at rest, in an X display (run it under
xvfb-run): on the main menu, then on the colour-effects screen. Each time the thread gives up
the processor and gets it back is a context switch, which the kernel counts per thread in
/proc; at rest the loop should sleep until an event instead of ticking 60 times a second.

Usage: wakeups.py TINTA ASSETS > RESULT.json   (Google Benchmark's JSON layout, so that
bench/report.py reads the rates as counters: HostAtRest/menu#wakeups_per_s, ...)
"""
import json
import os
import subprocess
import sys
import tempfile
import time

from xwindow import geometry, window_of

SETTLE_S = 2.0
MEASURE_S = 5.0


def switches(pid):
    """Voluntary plus involuntary context switches of the process's main thread."""
    total = 0
    with open(f"/proc/{pid}/task/{pid}/status", encoding="utf-8") as f:
        for line in f:
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                total += int(line.split()[1])
    return total


def click_stage(wid, size, x, y):
    """Clicks a stage point, mapped as the host maps it: scaled to fit, centred."""
    w, h = size
    s = min(w / 720, h / 1280)
    ox, oy = int((w - round(720 * s)) // 2), int((h - round(1280 * s)) // 2)
    subprocess.run(["xdotool", "mousemove", "--window", wid, str(round(x * s + ox)), str(round(y * s + oy)),
                    "sleep", "0.1", "click", "1"], check=True)


def rate(pid):
    time.sleep(SETTLE_S)
    before, t0 = switches(pid), time.monotonic()
    time.sleep(MEASURE_S)
    after, t1 = switches(pid), time.monotonic()
    return (after - before) / (t1 - t0)


def entry(name, per_second):
    return {"name": name, "run_name": name, "run_type": "iteration", "iterations": 1,
            "real_time": MEASURE_S * 1e3, "cpu_time": 0, "time_unit": "ms", "wakeups_per_s": per_second}


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    tinta, assets = argv[1], argv[2]
    scene_point = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e", "scene_point.py")
    results = []
    with tempfile.TemporaryDirectory() as gallery:
        env = dict(os.environ, TINTA_GALLERY=gallery, TINTA_ASSETS=assets)
        app = subprocess.Popen([tinta], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wid = window_of(app.pid)
            size = geometry(wid)
            results.append(entry("HostAtRest/menu", rate(app.pid)))
            x, y = subprocess.run([sys.executable, scene_point, assets, "mainMenu/b_color"], capture_output=True,
                                  text=True, check=True).stdout.split()
            click_stage(wid, size, float(x), float(y))
            results.append(entry("HostAtRest/colour_effects", rate(app.pid)))
        finally:
            app.kill()
            app.wait()
    json.dump({"context": {"measured": "main-thread context switches per second at rest"}, "benchmarks": results},
              sys.stdout, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
