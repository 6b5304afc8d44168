#!/usr/bin/env python3
"""Start of the program against the Qt floor, under Xvfb, interleaved:

    bench/start_ratio.py BIN_DIR [--cpus 12 12-13 ...] [--repeat 21]

Each round runs qt_floor (a QMainWindow that paints one line and quits after
its first paint) and PORCHLIT_QUIT_AFTER_PAINT=1 porchlit DOC.plt, both
pinned with taskset to the same CPUs, and takes the ratio of their
whole-process times; with several CPU sets, each round runs both on each.
Prints min/median/max of the ratio for each set (target: median <= 1.3).
One CPU shows the work itself; two, what a desktop gives the program, whose
start reads the font configuration and draws its first page on threads of
their own while the window system maps the window.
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
    ap.add_argument("--cpus", nargs="+", default=["12"])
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
        floor = lambda cpus: ["taskset", "-c", cpus, os.path.join(o.bin, "qt_floor")]
        porchlit = lambda cpus: ["taskset", "-c", cpus, os.path.join(o.bin, "porchlit"), doc]
        quit_env = dict(env, PORCHLIT_QUIT_AFTER_PAINT="1")
        for _ in range(2):  # warm the disk cache
            timed(floor(o.cpus[0]), env)
            timed(porchlit(o.cpus[0]), quit_env)
        runs = {cpus: ([], [], []) for cpus in o.cpus}  # ratios, floors, starts
        for _ in range(o.repeat):
            for cpus in o.cpus:
                f = timed(floor(cpus), env)
                p = timed(porchlit(cpus), quit_env)
                ratios, floors, starts = runs[cpus]
                floors.append(f)
                starts.append(p)
                ratios.append(p / f)
        for cpus, (ratios, floors, starts) in runs.items():
            print("start / Qt floor under Xvfb, cpus %s, %d rounds: %.3f / %.3f / %.3f (target median <= 1.3)" % (
                cpus, o.repeat, min(ratios), statistics.median(ratios), max(ratios)))
            print("    median floor %.1f ms, median start %.1f ms" % (statistics.median(floors) * 1000,
                                                                      statistics.median(starts) * 1000))
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
