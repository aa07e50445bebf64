# SPDX-License-Identifier: GPL-3.0-or-later
"""What the real-host measurements share: finding the app's window under X and its size."""
import subprocess
import time


def window_of(pid):
    for _ in range(100):
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tinta$"],
                             capture_output=True, text=True).stdout.split()
        if out:
            return out[0]
        if subprocess.run(["kill", "-0", str(pid)]).returncode != 0:
            raise RuntimeError("the app ended before showing its window")
        time.sleep(0.1)
    raise RuntimeError("no window appeared")


def geometry(wid):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], capture_output=True, text=True).stdout
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["WIDTH"]), int(values["HEIGHT"])
