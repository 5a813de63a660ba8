#!/usr/bin/env python3
"""Tune a Yagi over a band: the most forward gain with a front-to-back ratio of at least
15 dB and a VSWR of at most 1.5 at every point from 0.97 to 1.03 GHz; then plot the start
and the tuned design across a wider band.

    PYTHONPATH=build/python /usr/bin/python3 examples/yagi_tuning.py --out examples/yagi_tuning.png

miran.optimize is `miran optimize` (the same search, the same answer for the same seed): each
evaluation is the "yagi" analysis (the Yagi Array screen's moment method) at every band
point, the worst point counting. The band plots are miran.sweep over freq_ghz.
"""
import argparse
import os
import tempfile
import time

import matplotlib

matplotlib.use("Agg")  # a file, not a window
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import miran  # noqa: E402

# Three directors 6 cm apart in front of the driven element, about 1 GHz.
DESIGN = dict(
    freq_ghz=1.0,
    directors=3,
    radius_cm=0.1,
    modes=3,
    reflector_length_cm=15.5,
    fed_length_cm=14.5,
    fed_spacing_cm=6.0,
    director1_length_cm=12.5,
    director1_spacing_cm=6.0,
    director2_length_cm=12.5,
    director2_spacing_cm=6.0,
    director3_length_cm=12.5,
    director3_spacing_cm=6.0,
)
VARY = {
    "reflector_length_cm": (14.5, 17.0),
    "fed_length_cm": (13.0, 16.0),
    "director1_length_cm": (11.0, 14.5),
    "director2_length_cm": (11.0, 14.5),
    "director3_length_cm": (11.0, 14.5),
}
BAND_GHZ = (0.97, 1.03, 0.01)
MIN_FRONT_TO_BACK_DB = 15.0
MAX_VSWR = 1.5
GOALS = ["max:forward_gain_db", f"front_to_back_db>={MIN_FRONT_TO_BACK_DB:g}", f"vswr<={MAX_VSWR:g}"]


def tune(evaluations):
    fixed = {k: v for k, v in DESIGN.items() if k not in VARY and k != "freq_ghz"}
    return miran.optimize("yagi", vary=VARY, goals=GOALS, band={"freq_ghz": BAND_GHZ}, max_evals=evaluations, **fixed)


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


def plot(tuned, path):
    freq_ghz = np.linspace(0.9, 1.1, 201)
    before = miran.sweep("yagi", **{**DESIGN, "freq_ghz": freq_ghz})
    after = miran.sweep("yagi", **{**DESIGN, **tuned["inputs"], "freq_ghz": freq_ghz})
    fig, (left, right) = plt.subplots(1, 2, figsize=(11, 4.2), constrained_layout=True)
    for ax in (left, right):
        ax.axvspan(BAND_GHZ[0], BAND_GHZ[1], color="0.92", zorder=0)
    for r, style, label in ((before, "--", "start"), (after, "-", "tuned")):
        left.plot(freq_ghz, r["forward_gain_db"], "C0" + style, label=f"forward gain, {label}")
        left.plot(freq_ghz, r["front_to_back_db"], "C1" + style, label=f"front-to-back, {label}")
        right.plot(freq_ghz, r["vswr"], "C2" + style, label=f"VSWR, {label}")
    left.axhline(MIN_FRONT_TO_BACK_DB, color="grey", lw=0.8, ls=":")
    left.set(xlabel="frequency (GHz)", ylabel="dB", title="Gain and front-to-back (the band shaded)", ylim=(0, None))
    left.legend(fontsize=8)
    right.axhline(MAX_VSWR, color="grey", lw=0.8, ls=":")
    right.set(xlabel="frequency (GHz)", ylabel="VSWR (50 ohm)", title="Match", ylim=(1, 5))
    right.legend(fontsize=8)
    text = ", ".join(f"{v:.2f}" for v in tuned["inputs"].values())
    fig.suptitle(f"Yagi, 3 directors, {tuned['algorithm']}: lengths {text} cm")
    save_atomically(fig, path)
    plt.close(fig)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--iterations", type=int, default=1000, help="most evaluations for the optimiser")
    parser.add_argument("--out", default="yagi_tuning.png", help="the PNG to write")
    args = parser.parse_args()
    began = time.perf_counter()
    tuned = tune(args.iterations)
    print(f"{tuned['evaluations']} evaluations in {time.perf_counter() - began:.2f} s ({tuned['algorithm']}):")
    for name, value in tuned["inputs"].items():
        print(f"  {name:22} {value:.3f} cm")
    for g in tuned["goals"]:
        state = "" if g["goal"].startswith("max:") else ("  met" if g["met"] else f"  missed by {g['shortfall']:.3g}")
        print(f"  {g['goal']:22} {g['value']:.2f} at the band's worst point{state}")
    print(f"  {tuned['command']}")
    plot(tuned, args.out)
    print(f"wrote {args.out}")


if __name__ == "__main__":
    main()
