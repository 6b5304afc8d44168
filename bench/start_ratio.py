#!/usr/bin/env python3
"""Start of the program against the Qt floor, under Xvfb, interleaved:

    bench/start_ratio.py BIN_DIR [--cpus 12] [--repeat 21]

Each round runs qt_floor (a QMainWindow that paints one line and quits after
its first paint) and PORCHLIT_QUIT_AFTER_PAINT=1 porchlit DOC.plt, both
pinned with taskset, and takes the ratio of their whole-process times.
Prints min/median/max of the ratio (target: median <= 1.3).
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def timed(cmd, env):
    start = time.perf_counter()
    subprocess.run(cmd, env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bin")
    ap.add_argument("--cpus", default="12")
    ap.add_argument("--repeat", type=int, default=21)
    o = ap.parse_args()
    work = tempfile.mkdtemp(prefix="porchlit-start-")
    doc = os.path.join(work, "DOC.plt")
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    subprocess.run([os.path.join(o.bin, "porchlit-render"), "--save", doc], check=True,
                   env=dict(env, QT_QPA_PLATFORM="offscreen"), stdout=subprocess.DEVNULL)
    xvfb = subprocess.Popen(["Xvfb", ":97", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1.0)
        env["DISPLAY"] = ":97"
        env["HOME"] = work  # settings of its own, the same every run
        floor = ["taskset", "-c", o.cpus, os.path.join(o.bin, "qt_floor")]
        porchlit = ["taskset", "-c", o.cpus, os.path.join(o.bin, "porchlit"), doc]
        for _ in range(2):  # warm the disk cache
            timed(floor, env)
            timed(porchlit, dict(env, PORCHLIT_QUIT_AFTER_PAINT="1"))
        ratios, floors, starts = [], [], []
        for _ in range(o.repeat):
            f = timed(floor, env)
            p = timed(porchlit, dict(env, PORCHLIT_QUIT_AFTER_PAINT="1"))
            floors.append(f)
            starts.append(p)
            ratios.append(p / f)
        print("start / Qt floor under Xvfb, cpus %s, %d rounds: %.3f / %.3f / %.3f (target median <= 1.3)" % (
            o.cpus, o.repeat, min(ratios), statistics.median(ratios), max(ratios)))
        print("    median floor %.1f ms, median start %.1f ms" % (statistics.median(floors) * 1000,
                                                                  statistics.median(starts) * 1000))
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
