#!/usr/bin/env python3
"""Sweep speed, in ratios measured in this one run (rounds interleaved, so a shared
machine's load falls on both sides alike):

- `miran run` sweeps at the default job count against --jobs 1;
- a one-point `miran run` process against a one-frequency nec2c process;
- miran.sweep against numpy on the microstrip formulas, and the peak memory of that
  sweep and of a 100,001-point horn sweep against what they return.

    PYTHONPATH=build/python /usr/bin/python3 bench/sweep_bench.py [--miran build/src/shell/miran] [--quick]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

YAGI = ("yagi freq_ghz=1 directors=5 radius_cm=.1 modes=3 reflector_length_cm=15.5 fed_length_cm=14.5 "
        "fed_spacing_cm=6 " + " ".join(f"director{i}_spacing_cm=6" for i in range(1, 6)) + " " +
        " ".join(f"director{i}_length_cm=13" for i in range(3, 6)))
SWEEPS = [
    ("dipole, 9 modes", "dipole length_cm=15 radius_cm=0.01 modes=9 --sweep freq_ghz=0.1:3:0.00002", 145001),
    ("microstrip", "microstrip eps_r=4.4 height_cm=0.16 --sweep width_cm=0.008:1:0.000001", 992001),
    ("pyramidal horn", "pyramidal-horn e_plane_cm=10 h_plane_cm=12 length_cm=30 --sweep freq_ghz=8:12:0.0002",
     20001),
    ("Yagi, 7 elements, 3 modes",
     YAGI + " --sweep director1_length_cm=12:14:0.02 --sweep director2_length_cm=12:14:0.02", 10201),
    ("analysed LPDA", "lpda lower_freq_ghz=0.5 upper_freq_ghz=1 gain_db=9 radius_cm=0.1 analyse=yes "
     "--sweep freq_ghz=0.5:1:0.0002", 2501),
]
NEC_DIPOLE = """CM half-wave dipole, one frequency
CE
GW 1 9 0 0 -0.075 0 0 0.075 0.0001
GE 0
EX 0 1 5 0 1 0
FR 0 1 0 0 1000 0
XQ
EN
"""


def seconds(cmd, **kw):
    began = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)
    return time.perf_counter() - began


def interleaved(commands, rounds):
    """Best time of each command over `rounds` rounds, the commands taking turns."""
    best = [float("inf")] * len(commands)
    for _ in range(rounds):
        for i, (cmd, kw) in enumerate(commands):
            best[i] = min(best[i], seconds(cmd, **kw))
    return best


def load():
    return "load average %.2f %.2f %.2f" % os.getloadavg()


def cli_sweeps(miran, rounds):
    print(f"miran run sweeps, default jobs against --jobs 1 ({os.cpu_count()} cores, {load()})")
    for label, words, points in SWEEPS:
        args = [miran, "run"] + words.split()
        one, default = interleaved([(args + ["--jobs", "1"], {}), (args, {})], rounds)
        print(f"  {label:28s} {points:8d} points  jobs=1 {one:7.3f} s  default {default:7.3f} s"
              f"  ratio {one / default:6.2f} x")


def start_up(miran, rounds):
    nec2c = shutil.which("nec2c")
    if not nec2c:
        print("nec2c is not installed: no start-up ratio")
        return
    with tempfile.TemporaryDirectory() as tmp:
        deck = os.path.join(tmp, "dipole.nec")
        with open(deck, "w") as f:
            f.write(NEC_DIPOLE)
        ours = [miran, "run", "dipole", "freq_ghz=1", "length_cm=15", "radius_cm=0.01", "modes=9"]
        theirs = [nec2c, "-i", deck, "-o", os.path.join(tmp, "dipole.out")]
        # Many short processes: the best of each tenth, then the median of those.
        tenths = []
        for _ in range(10):
            tenths.append(interleaved([(ours, {"cwd": tmp}), (theirs, {"cwd": tmp})], max(1, rounds // 10)))
        ours_s = sorted(t[0] for t in tenths)[5]
        theirs_s = sorted(t[1] for t in tenths)[5]
    print(f"one-point process ({load()}): miran run {ours_s * 1e3:6.2f} ms, nec2c {theirs_s * 1e3:6.2f} ms, "
          f"ratio {ours_s / theirs_s:5.2f}")


CHILD = r"""
import json, resource, sys, time
import numpy as np
import miran
what = sys.argv[1]
def returned(v):
    if isinstance(v, dict):
        return sum(returned(x) for x in v.values())
    a = np.ma.asanyarray(v)
    return a.nbytes + (np.ma.getmaskarray(a).nbytes if np.ma.isMaskedArray(v) else 0)
def peak():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
width = np.linspace(0.008, 1, 1_000_000)  # within the closed forms' fit (w/h >= 0.05): no warnings
def numpy_microstrip(eps_r, h, w):
    # The engine's formulas, in single precision as it computes them.
    u = (w / h).astype(np.float32)
    eps_eff = (eps_r + 1) / 2 + (eps_r - 1) / (2 * np.sqrt(1 + 10 / u))
    narrow = 60 * np.log(8 / u + u / 4) / np.sqrt(eps_eff)
    wide = np.float32(376.9911198) / (np.sqrt(eps_eff) * (u + np.float32(1.393) + np.float32(0.667) * np.log(u + np.float32(1.444))))
    return eps_eff, np.where(u <= 1, narrow, wide)
before = peak()
began = time.perf_counter()
if what == "microstrip":
    s = miran.sweep("microstrip", eps_r=4.4, height_cm=0.16, width_cm=width)
elif what == "horn":
    s = miran.sweep("pyramidal-horn", freq_ghz=np.linspace(8, 12, 100_001), e_plane_cm=10, h_plane_cm=12, length_cm=30)
else:
    s = numpy_microstrip(np.float32(4.4), np.float32(0.16), width.astype(np.float32))
took = time.perf_counter() - began
# What a sweep returns: its arrays and the inputs it keeps (Result.inputs).
size = returned(s) + returned(s.inputs) if isinstance(s, dict) else returned({"a": s[0], "b": s[1]})
print(json.dumps({"seconds": took, "peak": peak() - before, "returned": size}))
"""


def python_child(what, env):
    out = subprocess.run([sys.executable, "-c", CHILD, what], check=True, capture_output=True, text=True, env=env)
    import json
    return json.loads(out.stdout.strip().splitlines()[-1])


def python_sweeps(rounds):
    env = dict(os.environ)
    best = {"microstrip": None, "numpy": None}
    for _ in range(rounds):
        for what in best:
            r = python_child(what, env)
            if best[what] is None or r["seconds"] < best[what]["seconds"]:
                best[what] = r
    ms, ref = best["microstrip"], best["numpy"]
    print(f"miran.sweep microstrip, 1E6 widths ({load()}): {ms['seconds']:.3f} s, numpy {ref['seconds']:.3f} s, "
          f"ratio {ms['seconds'] / ref['seconds']:5.2f}")
    for label, r in (("microstrip, 1E6 points", ms), ("pyramidal horn, 100,001 points", python_child("horn", env))):
        print(f"  peak memory of the sweep, {label}: {r['peak'] / 1e6:7.1f} MB for {r['returned'] / 1e6:7.1f} MB "
              f"returned ({r['peak'] / r['returned']:4.2f} x), {r['seconds']:.2f} s")


def main():
    p = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    p.add_argument("--miran", default=os.path.join(here, "..", "build", "src", "shell", "miran"))
    p.add_argument("--quick", action="store_true", help="fewer rounds")
    a = p.parse_args()
    rounds = 2 if a.quick else 5
    cli_sweeps(a.miran, rounds)
    start_up(a.miran, 100 if a.quick else 400)
    python_sweeps(rounds)


if __name__ == "__main__":
    main()
