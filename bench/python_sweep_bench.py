#!/usr/bin/env python3
"""miran.sweep against the same points run one by one from Python, on one core and on all.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_sweep_bench.py
"""
import os
import time

import numpy as np

import miran


def best_of(repeats, f):
    times = []
    for _ in range(repeats):
        began = time.perf_counter()
        f()
        times.append(time.perf_counter() - began)
    return min(times)


def report(label, seconds, points):
    print(f"{label:58s} {seconds * 1e3:9.2f} ms  ({seconds / points * 1e6:8.1f} us a point)")


def main():
    print(f"{os.cpu_count()} cores")
    dipole = dict(length_cm=15, radius_cm=0.01)
    freq_ghz = np.linspace(0.8, 1.2, 401)
    for modes in (1, 9):
        report(
            f"dipole, 401 frequencies, modes={modes}: sweep, all cores",
            best_of(20, lambda: miran.sweep("dipole", freq_ghz=freq_ghz, modes=modes, **dipole)),
            401,
        )
        report(
            f"dipole, 401 frequencies, modes={modes}: sweep, jobs=1",
            best_of(20, lambda: miran.sweep("dipole", freq_ghz=freq_ghz, modes=modes, jobs=1, **dipole)),
            401,
        )
        report(
            f"dipole, 401 frequencies, modes={modes}: run in a loop",
            best_of(5, lambda: [miran.run("dipole", freq_ghz=f, modes=modes, **dipole) for f in freq_ghz]),
            401,
        )
    yagi = dict(freq_ghz=1, directors=2, radius_cm=0.1, modes=3, reflector_length_cm=15.5, fed_length_cm=14.5,
                fed_spacing_cm=6, director1_spacing_cm=6, director2_spacing_cm=6)
    lengths = np.arange(12, 14.001, 0.1)
    for jobs in (0, 1):
        report(
            f"yagi, 21 x 21 director lengths: sweep, jobs={jobs or 'all'}",
            best_of(5, lambda: miran.sweep("yagi", **yagi, director1_length_cm=lengths, director2_length_cm=lengths,
                                           jobs=jobs)),
            441,
        )


if __name__ == "__main__":
    main()
