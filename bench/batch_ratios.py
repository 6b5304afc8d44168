#!/usr/bin/env python3
"""Whole-process batch figures of porchlit-render, each a ratio of two runs
made side by side (interleaved, pinned with taskset), so that the load of a
shared machine falls on both alike.

    bench/batch_ratios.py BIN_DIR [--one 12] [--cores 12-14] [--repeat 5]
                          [--only NAME ...] [--work DIR]

BIN_DIR holds porchlit-render (use a Release build). Prints one line per
target: min/median/max of the ratio over the repeats, and the target.
"""
import argparse
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

STREETS = ["Elm", "Oak", "Maple", "Birch", "Cedar", "Pine", "Walnut", "Caf\u00e9", "Willow", "Ash"]


def write_sheet(path, rows):
    if os.path.exists(path):
        return path
    rnd = random.Random(rows)
    with open(path + ".part", "w", encoding="utf-8") as f:
        f.write("Location,Price,TaxRate,Realtor,FixedInterest\n")
        for i in range(rows):
            f.write('"%d %s Street, Ourtown","$%d,%03d",%.1f,"Offered by: Agent %d",%.1f\n' % (
                100 + i, rnd.choice(STREETS), rnd.randint(90, 900), rnd.randint(0, 999),
                rnd.randint(5, 30) / 10, i, rnd.randint(30, 90) / 10))
    os.rename(path + ".part", path)
    return path


def run(cpus, args, out=None):
    """Wall seconds and peak resident set (MB) of one run."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    if out:
        shutil.rmtree(out, ignore_errors=True)
    start = time.perf_counter()
    p = subprocess.Popen(["taskset", "-c", cpus] + args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - start
    err = p.stderr.read().decode(errors="replace")
    p.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s\n%s" % (" ".join(args), err))
    if out:
        shutil.rmtree(out, ignore_errors=True)
    return wall, usage.ru_maxrss / 1024.0


def at_once(render, jobs, what):
    """Wall seconds of porchlit-render runs started together, one for each
    (cpus, sheet, output folder) of jobs, until the last has ended."""
    for _, _, d in jobs:
        shutil.rmtree(d, ignore_errors=True)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    start = time.perf_counter()
    procs = [subprocess.Popen(["taskset", "-c", c, render, "--data", data, "--output-dir", d],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
             for c, data, d in jobs]
    if any(p.wait() != 0 for p in procs):
        sys.exit("failed: " + what)
    wall = time.perf_counter() - start
    for _, _, d in jobs:
        shutil.rmtree(d, ignore_errors=True)
    return wall


def _timed_shell(cpus, script):
    start = time.perf_counter()
    subprocess.run(["taskset", "-c", cpus, "sh", "-c", script], check=True)
    return time.perf_counter() - start


def expand_cpus(spec):
    """'9-11' or '9,10,11' as ['9', '10', '11']."""
    cpus = []
    for part in spec.split(","):
        lo, _, hi = part.partition("-")
        cpus += [str(c) for c in range(int(lo), int(hi or lo) + 1)]
    return cpus


def side_by_side(repeat, a, b, what):
    """Ratio a/b of `what` (0 time, 1 memory), a and b run in turn."""
    ratios = []
    for _ in range(repeat):
        ra, rb = a(), b()
        ratios.append(ra[what] / rb[what])
    return ratios


def show(name, ratios, target, command):
    lo, med, hi = min(ratios), statistics.median(ratios), max(ratios)
    if target is None:
        print("%-34s %.3f / %.3f / %.3f" % (name, lo, med, hi))
    else:
        verdict = "met" if med <= target else "NOT met"
        print("%-34s %.3f / %.3f / %.3f  (target <= %.2f: %s)" % (name, lo, med, hi, target, verdict))
    print("    " + command)
    sys.stdout.flush()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bin")
    ap.add_argument("--one", default="12")
    ap.add_argument("--cores", default="12-14")
    ap.add_argument("--repeat", type=int, default=5)
    ap.add_argument("--only", nargs="*")
    ap.add_argument("--work", default=None)
    o = ap.parse_args()
    render = os.path.join(o.bin, "porchlit-render")
    work = o.work or os.path.join(tempfile.gettempdir(), "porchlit-batch-bench")
    os.makedirs(work, exist_ok=True)
    shm = tempfile.mkdtemp(prefix="porchlit-batch-", dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    sheet = lambda n: write_sheet(os.path.join(work, "rows%d.csv" % n), n)
    out = os.path.join(work, "out")
    pdf = os.path.join(work, "all.pdf")
    want = lambda name: not o.only or name in o.only
    R = o.repeat

    def r(cpus, n, *extra, dest=out):
        return lambda: run(cpus, [render, "--data", sheet(n)] + list(extra), dest if "--output-dir" in extra else None)

    print("porchlit-render %s; one core: %s, several: %s; %d runs each" % (render, o.one, o.cores, R))
    if want("machine"):
        # What the machine itself gives: three hashes of 200 MB at once on
        # the cores against one after another on one core. A shared, busy
        # machine gives less than 1/3; the figures below are bounded by it.
        blob = os.path.join(shm, "blob")
        with open(blob, "wb") as f:
            f.write(os.urandom(200 << 20))
        three = "sha256sum %s >/dev/null & sha256sum %s >/dev/null & sha256sum %s >/dev/null; wait" % ((blob,) * 3)
        hashes = lambda cpus: lambda: (_timed_shell(cpus, three), 0)
        show("machine: 3 hashes, 3 cores / 1", side_by_side(R, hashes(o.cores), hashes(o.one), 0), 0.34,
             "taskset -c %s vs %s sh -c '%s'" % (o.cores, o.one, three.replace(blob, "BLOB")))
        os.remove(blob)
    if want("machine-batches"):
        # What the machine gives this program's own work when nothing is
        # shared: a batch of 1000 PDFs on each of the three cores at once,
        # as separate processes, against one such batch alone on one core,
        # over three (1/3 if the cores do not slow each other down). Each
        # process makes the whole batch, so none pays a start the one-core
        # run does not: a batch cut among the cores (split-processes, or the
        # threads of one process) pays one a part and lies above this.
        cores = expand_cpus(o.cores)

        def apart(cpu_list):
            jobs = [(c, sheet(1000), out + "-%s" % c) for c in cpu_list]
            return lambda: (at_once(render, jobs, "a batch of 1000 PDFs") / len(cpu_list), 0)
        show("machine: 1000-PDF batches apart", side_by_side(R, apart(cores), apart(cores[:1]), 0), None,
             "taskset -c C porchlit-render --data rows1000.csv --output-dir out-C for each C of %s at once, "
             "/ 3, vs one alone on %s" % (o.cores, cores[0]))
    if want("combine"):
        show("--combine 1000, 3 cores / 1", side_by_side(R, r(o.cores, 1000, "--combine", pdf),
                                                         r(o.one, 1000, "--combine", pdf), 0), 0.45,
             "taskset -c %s vs %s porchlit-render --data rows1000.csv --combine all.pdf" % (o.cores, o.one))
    if want("separate"):
        show("separate PDF / combined page, 1 core", side_by_side(R, r(o.one, 1000, "--output-dir", out),
                                                                  r(o.one, 1000, "--combine", pdf), 0), 1.25,
             "taskset -c %s porchlit-render --data rows1000.csv: --output-dir out vs --combine all.pdf" % o.one)
    if want("separate-shm"):
        # The same with both written to a tmpfs: a separate PDF's part that
        # is syncing a file of its own to the disk, which a page of one
        # combined file does not pay.
        shm_out, shm_pdf = os.path.join(shm, "out"), os.path.join(shm, "all.pdf")
        show("separate PDF / combined page, 1 core, to a tmpfs",
             side_by_side(R, r(o.one, 1000, "--output-dir", shm_out, dest=shm_out),
                          r(o.one, 1000, "--combine", shm_pdf), 0), 1.25,
             "taskset -c %s porchlit-render --data rows1000.csv: --output-dir /dev/shm/out vs --combine "
             "/dev/shm/all.pdf" % o.one)
    if want("separate-floor") and os.path.exists(os.path.join(o.bin, "file_floor")):
        # The file system's part alone: the CPU that writing 1000 such files
        # costs with nothing drawn (bench/file_floor.cpp: the same writes
        # as the batch), over the combined batch's time. A separate PDF's
        # batch pays the combined one's drawing and this on top, so
        # separate / combined can be no lower than 1 + this.
        sample_dir = os.path.join(work, "sample")
        run(o.one, [render, "--data", sheet(1), "--output-dir", sample_dir])
        sample = os.path.join(work, "sample.pdf")
        shutil.copyfile(os.path.join(sample_dir, os.listdir(sample_dir)[0]), sample)
        shutil.rmtree(sample_dir, ignore_errors=True)

        def files():
            shutil.rmtree(out, ignore_errors=True)
            cpu = subprocess.run(["taskset", "-c", o.one, os.path.join(o.bin, "file_floor"), sample, "1000", out],
                                 check=True, capture_output=True, text=True).stdout
            shutil.rmtree(out, ignore_errors=True)
            return float(cpu), 0
        shares = side_by_side(R, files, r(o.one, 1000, "--combine", pdf), 0)
        show("1000 files alone (CPU) / combined, 1 core", shares, None,
             "taskset -c %s file_floor SAMPLE.pdf 1000 out vs porchlit-render --data rows1000.csv --combine all.pdf"
             % o.one)
        print("    so separate / combined on this disk can be no lower than %.3f / %.3f / %.3f" % tuple(
            1 + s for s in (min(shares), statistics.median(shares), max(shares))))
    if want("pdf100"):
        show("100 PDFs, 3 cores / 1", side_by_side(R, r(o.cores, 100, "--output-dir", out),
                                                   r(o.one, 100, "--output-dir", out), 0), 0.45,
             "taskset -c %s vs %s porchlit-render --data rows100.csv --output-dir out" % (o.cores, o.one))
    if want("start-share"):
        # The part of a run that more cores cannot shorten: a batch of one
        # flyer against one of 100, both on one core. With that share s, the
        # best 3 cores / 1 any batch of 100 can give is s + (1 - s) / 3,
        # however well the rest is spread.
        shares = side_by_side(R, r(o.one, 1, "--output-dir", out), r(o.one, 100, "--output-dir", out), 0)
        show("1 PDF / 100 PDFs, 1 core", shares, None,
             "taskset -c %s porchlit-render --data rows1.csv vs rows100.csv --output-dir out" % o.one)
        best = [s + (1 - s) / 3 for s in shares]
        print("    so 100 PDFs on 3 cores / 1 can be no lower than %.3f / %.3f / %.3f" % (
            min(best), statistics.median(best), max(best)))
    if want("pdf1000"):
        show("1000 PDFs, 3 cores / 1", side_by_side(R, r(o.cores, 1000, "--output-dir", out),
                                                    r(o.one, 1000, "--output-dir", out), 0), 0.38,
             "taskset -c %s vs %s porchlit-render --data rows1000.csv --output-dir out" % (o.cores, o.one))
    if want("pdf1000-shm"):
        # The same batch written to a tmpfs: what the disk's part is, as the
        # line above syncs each of its files to the disk.
        shm_out = os.path.join(shm, "out")
        show("1000 PDFs to a tmpfs, 3 cores / 1",
             side_by_side(R, r(o.cores, 1000, "--output-dir", shm_out, dest=shm_out),
                          r(o.one, 1000, "--output-dir", shm_out, dest=shm_out), 0), 0.38,
             "taskset -c %s vs %s porchlit-render --data rows1000.csv --output-dir /dev/shm/out" % (o.cores, o.one))
    if want("split-processes"):
        # The batch of 1000 cut into a sheet a core, one process each, all
        # at once, against the whole batch in one process on one core: what
        # worker processes would give in place of the drawing threads.
        cores = expand_cpus(o.cores)
        with open(sheet(1000), encoding="utf-8") as f:
            lines = f.readlines()
        head, rows = lines[0], lines[1:]
        parts = []
        for k, c in enumerate(cores):
            part = os.path.join(work, "rows1000-part%d-of%d.csv" % (k, len(cores)))
            with open(part, "w", encoding="utf-8") as f:
                f.write(head + "".join(rows[k * len(rows) // len(cores):(k + 1) * len(rows) // len(cores)]))
            parts.append(part)

        jobs = [(c, part, out + "-%s" % c) for c, part in zip(cores, parts)]
        split = lambda: (at_once(render, jobs, "a third of a batch of 1000 PDFs"), 0)
        show("1000 PDFs as a process a core, 3 cores / 1", side_by_side(R, split, r(o.one, 1000, "--output-dir", out), 0),
             None, "taskset -c C porchlit-render --data THIRD-C.csv --output-dir out-C for each C of %s at once, "
             "vs taskset -c %s porchlit-render --data rows1000.csv --output-dir out" % (o.cores, cores[0]))
    if want("png100"):
        show("100 PNGs at 150 dpi, 3 cores / 1",
             side_by_side(R, r(o.cores, 100, "--output-dir", out, "--format", "png"),
                          r(o.one, 100, "--output-dir", out, "--format", "png"), 0), 0.45,
             "taskset -c %s vs %s porchlit-render --data rows100.csv --output-dir out --format png" % (o.cores, o.one))
    # In one process (no start-up in the figure): Google Benchmark's batch
    # of 100 flyers, threads from the affinity mask.
    bench = os.path.join(o.bin, "bench_render")

    def in_process(cpus, name, tmp=None):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        if tmp:
            env["TMPDIR"] = tmp  # where the benchmarks make their folders

        def one():
            out = subprocess.run(["taskset", "-c", cpus, bench, "--benchmark_filter=^%s/real_time$" % name,
                                  "--benchmark_format=json", "--benchmark_min_time=0.5"],
                                 check=True, capture_output=True, env=env)
            return json.loads(out.stdout)["benchmarks"][0]["real_time"], 0
        return one

    for key, name, target in [("bench-pdf100", "BM_ExportPdfBatchOf100/0", 0.45),
                              ("bench-combine100", "BM_ExportCombinedPdf100", 0.45),
                              ("bench-png100", "BM_ExportPngBatchOf100/0", 0.45)]:
        if want(key) and os.path.exists(bench):
            show("in process %s, 3 cores / 1" % name,
                 side_by_side(R, in_process(o.cores, name), in_process(o.one, name), 0), target,
                 "taskset -c %s vs %s %s --benchmark_filter=%s" % (o.cores, o.one, bench, name))
    if want("bench-separate") and os.path.exists(bench):
        show("in process separate / combined, 1 core",
             side_by_side(R, in_process(o.one, "BM_ExportPdfBatchOf100/1"),
                          in_process(o.one, "BM_ExportCombinedPdf100"), 0), 1.25,
             "taskset -c %s %s: BM_ExportPdfBatchOf100/1 vs BM_ExportCombinedPdf100" % (o.one, bench))
    if want("bench-separate-shm") and os.path.exists(bench):
        # The same with both benchmarks' files on a tmpfs: each round of
        # the separate one replaces its 100 files, and on a disk that is
        # most of what it measures.
        show("in process separate / combined, 1 core, to a tmpfs",
             side_by_side(R, in_process(o.one, "BM_ExportPdfBatchOf100/1", shm),
                          in_process(o.one, "BM_ExportCombinedPdf100", shm), 0), 1.25,
             "TMPDIR=/dev/shm taskset -c %s %s: BM_ExportPdfBatchOf100/1 vs BM_ExportCombinedPdf100" % (o.one, bench))

    # Memory: 100,000 flyers against 1,000, written to a tmpfs (their bytes
    # are not the process's), one repeat fewer as each big run is long.
    big = os.path.join(shm, "out")
    modes = [
        ("memory --output-dir PDF", ["--output-dir", big]),
        ("memory --output-dir PNG (30 dpi)", ["--output-dir", big, "--format", "png", "--dpi", "30"]),
        ("memory --combine", ["--combine", os.path.join(shm, "all.pdf")]),
        ("memory --dump --analysis", ["--dump", "--analysis"]),
    ]
    for name, extra in modes:
        if want("memory"):
            show(name + ", 100k / 1k", side_by_side(max(1, R // 2), r(o.cores, 100000, *extra, dest=big),
                                                    r(o.cores, 1000, *extra, dest=big), 1), 1.25,
                 "taskset -c %s porchlit-render --data rows100000.csv vs rows1000.csv %s" % (o.cores, " ".join(extra)))
    if want("dump2m"):
        peak = [run(o.cores, [render, "--data", sheet(2000000), "--dump"])[1] for _ in range(max(1, R // 2))]
        show("--dump of 2,000,000 rows, MB / 200", [p / 200 for p in peak], 1.0,
             "taskset -c %s porchlit-render --data rows2000000.csv --dump > /dev/null (peak RSS)" % o.cores)
    shutil.rmtree(shm, ignore_errors=True)


if __name__ == "__main__":
    main()
