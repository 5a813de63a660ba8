#!/usr/bin/env python3
"""Tune a Yagi's director lengths for the most forward gain with a front-to-back ratio
of at least 15 dB, then plot the start and the tuned design across the band.

    PYTHONPATH=build/python /usr/bin/python3 examples/yagi_tuning.py --out examples/yagi_tuning.png

Each evaluation is one miran.run of the "yagi" analysis (the Yagi Array screen's moment
method); the band plots are miran.sweep over freq_ghz.
"""
import argparse
import os
import tempfile
import time

import matplotlib

matplotlib.use("Agg")  # a file, not a window
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
from scipy.optimize import minimize  # noqa: E402

import miran  # noqa: E402

# Three directors 6 cm apart in front of the driven element, at 1 GHz.
DESIGN = dict(
    freq_ghz=1.0,
    directors=3,
    radius_cm=0.1,
    modes=3,
    reflector_length_cm=15.5,
    fed_length_cm=14.5,
    fed_spacing_cm=6.0,
    director1_spacing_cm=6.0,
    director2_spacing_cm=6.0,
    director3_spacing_cm=6.0,
)
START_CM = np.array([12.5, 12.5, 12.5])
BOUNDS_CM = (11.0, 14.5)
MIN_FRONT_TO_BACK_DB = 15.0


def lengths(x):
    return {f"director{i + 1}_length_cm": float(v) for i, v in enumerate(x)}


def evaluate(x, history):
    r = miran.run("yagi", **DESIGN, **lengths(x))
    history.append((r["forward_gain_db"], r["front_to_back_db"]))
    return r


def tune(iterations):
    history = []
    cache = {}

    def result(x):
        key = tuple(np.round(x, 9))
        if key not in cache:
            cache[key] = evaluate(x, history)
        return cache[key]

    low, high = BOUNDS_CM
    # COBYLA needs no gradient: the engine takes lengths in single precision, so a
    # finite-difference step would have to be chosen with care.
    constraints = [
        {"type": "ineq", "fun": lambda x: result(x)["front_to_back_db"] - MIN_FRONT_TO_BACK_DB},
        {"type": "ineq", "fun": lambda x: x - low},
        {"type": "ineq", "fun": lambda x: high - x},
    ]
    found = minimize(
        lambda x: -result(x)["forward_gain_db"],
        START_CM,
        method="COBYLA",
        constraints=constraints,
        options={"maxiter": iterations, "rhobeg": 0.3},
    )
    return found.x, history


def band(x, freq_ghz):
    return miran.sweep("yagi", **{**DESIGN, "freq_ghz": freq_ghz}, **lengths(x))


def save_atomically(fig, path):
    """Into a temporary file beside the target, renamed into place when complete."""
    folder = os.path.dirname(os.path.abspath(path))
    fd, temp = tempfile.mkstemp(prefix=".yagi_tuning-", suffix=".png", dir=folder)
    os.close(fd)
    try:
        fig.savefig(temp, dpi=110, format="png")
        # mkstemp's file is private; the picture gets the permissions a new file would.
        umask = os.umask(0)
        os.umask(umask)
        os.chmod(temp, 0o666 & ~umask)
        os.replace(temp, path)
    except BaseException:
        os.unlink(temp)
        raise


def plot(start, tuned, history, path):
    freq_ghz = np.linspace(0.9, 1.1, 201)
    before, after = band(start, freq_ghz), band(tuned, freq_ghz)
    fig, (left, right) = plt.subplots(1, 2, figsize=(11, 4.2), constrained_layout=True)
    for r, style, label in ((before, "--", "start"), (after, "-", "tuned")):
        left.plot(freq_ghz, r["forward_gain_db"], "C0" + style, label=f"forward gain, {label}")
        left.plot(freq_ghz, r["front_to_back_db"], "C1" + style, label=f"front-to-back, {label}")
    left.axhline(MIN_FRONT_TO_BACK_DB, color="grey", lw=0.8, ls=":")
    left.axvline(DESIGN["freq_ghz"], color="grey", lw=0.8, ls=":")
    left.set(xlabel="frequency (GHz)", ylabel="dB", title="Across the band")
    left.legend(fontsize=8)
    gain, front_to_back = np.array(history).T
    evaluations = np.arange(1, len(history) + 1)
    right.plot(evaluations, gain, "C0.-", ms=3, label="forward gain")
    right.plot(evaluations, front_to_back, "C1.-", ms=3, label="front-to-back")
    right.axhline(MIN_FRONT_TO_BACK_DB, color="grey", lw=0.8, ls=":")
    right.set(xlabel="evaluation", ylabel="dB", title="COBYLA at 1 GHz", ylim=(0, None))
    right.legend(fontsize=8)
    text = ", ".join(f"{v:.2f}" for v in tuned)
    fig.suptitle(f"Yagi, 3 directors: lengths {text} cm")
    save_atomically(fig, path)
    plt.close(fig)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--iterations", type=int, default=200, help="most evaluations for the optimiser")
    parser.add_argument("--out", default="yagi_tuning.png", help="the PNG to write")
    args = parser.parse_args()
    began = time.perf_counter()
    tuned, history = tune(args.iterations)
    r = miran.run("yagi", **DESIGN, **lengths(tuned))
    print(
        f"{len(history)} evaluations in {time.perf_counter() - began:.2f} s: directors "
        + ", ".join(f"{v:.3f}" for v in tuned)
        + f" cm; forward gain {r['forward_gain_db']:.2f} dB, front-to-back {r['front_to_back_db']:.2f} dB,"
        f" input impedance {r['zin_ohm'].real:.1f} {r['zin_ohm'].imag:+.1f}j ohm"
    )
    plot(START_CM, tuned, history, args.out)
    print(f"wrote {args.out}")


if __name__ == "__main__":
    main()
