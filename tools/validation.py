#!/usr/bin/python3
"""MIRAN's numbers beside independent ones on the same inputs: the moment-method
analyses against nec2c (on the decks `miran run ... --format nec` writes), the line and waveguide calculators
against textbook closed forms, the array syntheses against scipy's chebwin and
taylor windows, the special functions against scipy.special. MIRAN's values come
from `miran run ... --format json`.

    /usr/bin/python3 tools/validation.py [--miran PATH] [--out docs/validation.md]
    /usr/bin/python3 tools/validation.py --subset [--miran PATH]

The first writes the whole document (from the repository root; the default miran is
build/src/shell/miran). --subset computes a few rows of each kind, prints them and
exits 1 if one lies outside its tolerance (the test command runs it); 77 when nec2c
is not installed (scripts/setup.sh installs it with the test packages).
"""
import argparse
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import warnings

import numpy as np
from scipy import optimize, signal, special

C0 = 299792458.0
ETA0 = 376.730313
MU0 = 4e-7 * math.pi
NP_TO_DB = 20 / math.log(10)
SIGMA_CU = 5.8e7


class Rows:
    """The rows of one section: inputs, quantity, MIRAN, reference, the difference
    and the tolerance it is held to (relative when rel, else absolute)."""

    def __init__(self, title, reference, note):
        self.title, self.reference, self.note = title, reference, note
        self.rows = []

    def add(self, inputs, quantity, miran, ref, tol, rel=False, unit=""):
        diff = miran - ref
        measure = abs(diff) / abs(ref) if rel else abs(diff)
        ok = bool(np.isfinite(miran) and np.isfinite(ref) and measure <= tol)
        self.rows.append(dict(inputs=inputs, quantity=quantity, miran=miran, ref=ref, diff=diff,
                              rel=rel, tol=tol, unit=unit, ok=ok, measure=measure))


class Miran:
    def __init__(self, path):
        self.path = path

    def run(self, analysis, **inputs):
        args = [self.path, "run", analysis] + [f"{k}={v}" for k, v in inputs.items()] + ["--format", "json"]
        out = subprocess.run(args, capture_output=True, text=True, check=False)
        if out.returncode != 0:
            raise RuntimeError(f"{' '.join(args)}: {out.stderr.strip()}")
        return json.loads(out.stdout)

    def deck(self, analysis, **inputs):
        """The NEC-2 deck of the analysis's geometry, as `miran run ... --format nec` writes it."""
        args = [self.path, "run", analysis] + [f"{k}={v}" for k, v in inputs.items()] + ["--format", "nec"]
        out = subprocess.run(args, capture_output=True, text=True, check=False)
        if out.returncode != 0:
            raise RuntimeError(f"{' '.join(args)}: {out.stderr.strip()}")
        return out.stdout


# ---------------------------------------------------------------- nec2c

class Nec:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="miran-validation-")

    def efficiency(self):
        """The last run's efficiency (percent), from its power budget."""
        for line in self.last:
            if "EFFICIENCY" in line and "=" in line:
                return float(line.split("=")[1].split()[0])
        raise RuntimeError("no efficiency in the nec2c output")

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def run(self, deck):
        """Sources' impedances [(tag, seg, z)] and the pattern rows [(theta, phi, total dBi)]."""
        inp, out = os.path.join(self.dir, "deck.nec"), os.path.join(self.dir, "deck.out")
        with open(inp, "w") as f:
            f.write(deck)
        subprocess.run(["nec2c", "-i", inp, "-o", out], capture_output=True, check=True)
        with open(out) as f:
            lines = f.read().splitlines()
        self.last = lines
        sources, pattern = [], []
        for i, line in enumerate(lines):
            if "ANTENNA INPUT PARAMETERS" in line:
                j = i + 3
                while j < len(lines) and lines[j].strip():
                    v = lines[j].split()
                    sources.append((int(v[0]), int(v[1]), complex(float(v[6]), float(v[7]))))
                    j += 1
            if "RADIATION PATTERNS" in line:
                j = i + 5
                while j < len(lines) and lines[j].strip():
                    v = lines[j].split()
                    try:
                        pattern.append((float(v[0]), float(v[1]), float(v[4])))
                    except (ValueError, IndexError):
                        break
                    j += 1
        return sources, pattern


def with_pattern(deck, cards):
    """The program's deck asking for other patterns: its RP cards replaced by `cards` (XQ for none)."""
    lines = [l for l in deck.splitlines() if not l.startswith("RP ")]
    at = next(i for i, l in enumerate(lines) if l.startswith("EN"))
    return "\n".join(lines[:at] + cards.strip().splitlines() + lines[at:]) + "\n"


def segments(deck):
    """The most segments a wire of the deck has."""
    return max(int(l.split()[2]) for l in deck.splitlines() if l.startswith("GW "))


def with_segments(deck, n):
    """For the segment studies alone: the program's deck with its longest wires cut into n
    segments (odd) instead, their centre-fed sources moved to the new centre segment."""
    old = segments(deck)
    out = []
    for line in deck.splitlines():
        v = line.split()
        if v and v[0] == "GW" and int(v[2]) == old:
            v[2] = str(n)
        elif v and v[0] == "EX":
            if int(v[3]) != old // 2 + 1:
                raise RuntimeError(f"a source off the centre segment: {line}")
            v[3] = str(n // 2 + 1)
        elif v and v[0] in ("TL", "LD", "NT"):
            raise RuntimeError(f"a card the segment studies do not move: {line}")
        out.append(" ".join(v))
    return "\n".join(out) + "\n"


def gain_at(pattern, theta, phi):
    for t, p, g in pattern:
        if abs(t - theta) < 1e-6 and abs(p - phi) < 1e-6:
            return g
    raise RuntimeError(f"no nec2c gain at theta {theta}, phi {phi}")


def z_inputs(z):
    return f"{z.real:.2f} {z.imag:+.2f}j"


def wire_section(miran, nec, subset):
    s = Rows("Moment method against nec2c", "nec2c (NEC-2) on the decks `miran run ... --format nec` writes",
             "MIRAN expands each wire in a few piecewise-sinusoidal (PWS) modes with a delta gap "
             "across a mode's terminals; nec2c uses many short segments with a gap at one "
             "segment's centre. The two agree as the mode count grows; with one to three modes "
             "the current shape is forced (a single sinusoid) and the reactance above all "
             "differs. The gap models differ most in the reactance of thick wires (a gap "
             "capacitance), so resistance and gain are held closer than reactance. The "
             "folded dipole is MIRAN's transmission-line model (an isolated dipole of the "
             "equivalent radius beside a shorted stub) against nec2c's solution of the whole "
             "loop. Each deck is the program's own (its segments, sources, feeder lines and "
             "its frequency scaled by 299.8 / 300, so that nec2c sees the wavelength MIRAN's "
             "c = 3E8 m/s gives). Each tolerance is the scale of the difference these causes give, with a "
             "margin: what it holds the program to is that it does not drift.")
    # Dipole: 15 cm, radius 0.1 mm, 1 GHz (near half wave); the deck's 51 segments.
    dipole = dict(freq_ghz=1, length_cm=15, radius_cm=0.01)
    d = miran.deck("dipole", **dipole, modes=31)
    src, pat = nec.run(d)
    z_nec, g_nec = src[0][2], gain_at(pat, 90, 0)
    for modes in ([31] if subset else [1, 3, 7, 15, 31]):
        r = miran.run("dipole", **dipole, modes=modes)["outputs"]
        inp = f"dipole 15 cm, a 0.01 cm, 1 GHz, {modes} modes / {segments(d)} segments"
        # One to three modes force the current's shape; from about 15 the resistance has converged.
        tol_r, tol_x = (0.15, 0.30) if modes <= 3 else (0.03, 0.12) if modes <= 7 else (0.01, 0.08)
        s.add(inp, "R_in (ohm)", r["zin_re_ohm"], z_nec.real, tol_r, rel=True)
        s.add(inp, "X_in (ohm)", r["zin_im_ohm"], z_nec.imag, tol_x, rel=True)
        if not subset:
            s.add(inp, "gain (dBi)", r["gain_db"], g_nec, 0.05)

    if not subset:
        # Folded dipole: two 15 cm wires of 0.05 cm 0.5 cm apart, shorted at the ends. MIRAN's is
        # the transmission-line model (an isolated dipole of the equivalent radius and a
        # shorted stub); nec2c solves the loop itself, end wires included.
        folded = dict(freq_ghz=1, length_cm=15, radius1_cm=0.05, radius2_cm=0.05, separation_cm=0.5)
        d = miran.deck("folded-dipole", **folded, modes=31)
        src, _ = nec.run(with_pattern(d, "XQ"))
        z_nec = src[0][2]
        for modes in (1, 5, 15, 31):
            r = miran.run("folded-dipole", **folded, modes=modes)["outputs"]
            n = segments(d)
            inp = f"folded dipole 15 cm, a 0.05 cm, s 0.5 cm, 1 GHz, {modes} modes / {n}+{n}+1+1 segments"
            tol_r = 0.30 if modes <= 5 else 0.08 if modes <= 15 else 0.03
            s.add(inp, "R_in (ohm)", r["zin_re_ohm"], z_nec.real, tol_r, rel=True)
            s.add(inp, "X_in (ohm)", r["zin_im_ohm"], z_nec.imag, 50.0)

    # Yagi: the worked example (reflector 15.5, fed 14.5, director 13.5 cm, 6 cm apart, a 0.1 cm).
    yagi = dict(freq_ghz=1, directors=1, radius_cm=0.1, reflector_length_cm=15.5, fed_length_cm=14.5,
                fed_spacing_cm=6, director1_length_cm=13.5, director1_spacing_cm=6)
    d = miran.deck("yagi", **yagi, modes=11)
    src, pat = nec.run(d)
    z_nec, fwd, back = src[0][2], gain_at(pat, 90, 0), gain_at(pat, 90, 180)
    for modes in ([11] if subset else [1, 5, 11]):
        r = miran.run("yagi", **yagi, modes=modes)["outputs"]
        inp = f"Yagi 15.5/14.5/13.5 cm, 6 cm apart, a 0.1 cm, 1 GHz, {modes} modes / {segments(d)} segments"
        few = modes < 5
        # The fed element's reactance is the gap model's (see the note): held loosely.
        s.add(inp, "R_in (ohm)", r["zin_re_ohm"], z_nec.real, 0.06, rel=True)
        s.add(inp, "X_in (ohm)", r["zin_im_ohm"], z_nec.imag, 40.0 if few else 25.0)
        s.add(inp, "forward gain (dBi)", r["forward_gain_db"], fwd, 0.5)
        if not subset:
            s.add(inp, "front-to-back (dB)", r["front_to_back_db"], fwd - back, 5.0 if few else 3.0)
    if not subset:
        # How far nec2c's own gap reactance moves with its segmentation.
        spread = [nec.run(with_pattern(with_segments(d, n_seg), "XQ"))[0][0][2] for n_seg in (11, 81)]
        s.note += (f" On the three-element Yagi (radius 0.1 cm) nec2c's own input reactance moves from "
                   f"{spread[0].imag:.1f} ohm with 11 segments an element to {spread[1].imag:.1f} ohm with 81 "
                   f"(the resistance from {spread[0].real:.1f} to {spread[1].real:.1f} ohm), as MIRAN's "
                   f"rises with its mode count: the fed element's reactance is the feed model's more than "
                   f"the antenna's, and is held to a wide tolerance.")

    if not subset:
        # Array: four parallel 14.5 cm dipoles (a 0.05 cm) 15 cm apart, all fed 1 V.
        n = 4
        array = dict(freq_ghz=1, dipoles=n, length_cm=14.5, radius_cm=0.05)
        for i in range(n):
            array[f"dipole{i + 1}_y_cm"] = i * 15
        d = miran.deck("finite-array", **array, modes=9)
        src, _ = nec.run(with_pattern(d, "XQ"))
        z_nec = {tag: z for tag, _, z in src}
        for modes in (1, 3, 9):
            t = miran.run("finite-array", **array, modes=modes)["tables"]["input_impedance"]
            for i in (0, 1):
                inp = (f"4 dipoles 14.5 cm, a 0.05 cm, 15 cm apart, 1 GHz, dipole {i + 1}, "
                       f"{modes} modes / {segments(d)} segments")
                few = modes < 3
                s.add(inp, "R_in (ohm)", t["zin_re_ohm"][i], z_nec[i + 1].real, 0.12 if few else 0.06, rel=True)
                s.add(inp, "X_in (ohm)", t["zin_im_ohm"][i], z_nec[i + 1].imag, 12.0 if few else 10.0)

    # The analysed LPDA, 1 to 2 GHz, largest radius 0.5 cm, 100-ohm feeder (the deck's TL cards,
    # EK, 15 segments a dipole).
    designs = [(8, [3, 5, 7], [1.0, 1.25, 1.5, 1.75, 2.0]), (12, [3, 5, 7], [1.0, 1.5, 2.0])]
    if subset:
        designs = [(8, [7], [1.5])]
    for gain_db, mode_list, freqs in designs:
        base = dict(lower_freq_ghz=1, upper_freq_ghz=2, gain_db=gain_db, radius_cm=0.5)
        count = len(miran.run("lpda", **base)["tables"]["dipoles"]["length_cm"])
        for f_ghz in freqs:
            d = miran.deck("lpda", **base, analyse="yes", freq_ghz=f_ghz, modes=mode_list[-1])
            src, pat = nec.run(d)
            z_nec, fwd, back = src[0][2], gain_at(pat, 90, 0), gain_at(pat, 90, 180)
            for modes in mode_list:
                r = miran.run("lpda", **base, analyse="yes", freq_ghz=f_ghz, modes=modes)["outputs"]
                inp = (f"LPDA {gain_db} dB ({count} dipoles), 100-ohm feeder, {f_ghz} GHz, "
                       f"{modes} modes / {segments(d)} segments")
                z_m = complex(r["zin_re_ohm"], r["zin_im_ohm"])
                s11 = abs((z_m - 100) / (z_m + 100) - (z_nec - 100) / (z_nec + 100))
                few = modes < 7
                s.add(inp, "R_in (ohm)", z_m.real, z_nec.real, 0.5 if few else 0.25, rel=True)
                s.add(inp, "X_in (ohm)", z_m.imag, z_nec.imag, 25.0)
                s.add(inp + f"; nec2c Z {z_inputs(z_nec)}", "|S11 - S11_nec2c| (100 ohm)", s11, 0.0,
                      0.2 if few else 0.15)
                s.add(inp, "forward gain (dBi)", r["forward_gain_db"], fwd, 1.0)
                if not subset:
                    s.add(inp, "front-to-back (dB)", r["front_to_back_db"], fwd - back, 4.0)
    if not subset:
        # Past about seven modes the 8 dB design's segments grow shorter than its wires are
        # thick (radius 0.5 cm on 13.5 cm): the thin-wire kernel's limit, shown in the note.
        base = dict(lower_freq_ghz=1, upper_freq_ghz=2, gain_db=8, radius_cm=0.5, analyse="yes", freq_ghz=1.5)
        limit = [miran.run("lpda", **base, modes=m)["outputs"] for m in (7, 15)]
        s.note += (" The analysed LPDA's dipoles are thick (the largest radius 0.5 cm on 13.5 cm); with "
                   "seven modes a segment is 1.7 cm, with fifteen 0.84 cm, shorter than the wire's "
                   "diameter, where the thin-wire kernel no longer holds: at 1.5 GHz the 8 dB design's "
                   f"input resistance moves from {limit[0]['zin_re_ohm']:.1f} ohm (7 modes) to "
                   f"{limit[1]['zin_re_ohm']:.1f} ohm (15) and its forward gain from "
                   f"{limit[0]['forward_gain_db']:.2f} to {limit[1]['forward_gain_db']:.2f} dBi, away from "
                   "nec2c (extended kernel, 15 segments); the rows stop at seven.")
    return s


def nec_takeoff(pattern):
    """nec2c's largest gain in a cut (theta from the zenith) and the middle of the lowest run
    of elevations within 0.005 dB of it (its gains are printed to 0.01 dB; a dipole's lobes
    are equal, and the take-off is the lowest)."""
    best = max(g for _, _, g in pattern)
    cut = sorted((90 - t, g) for t, _, g in pattern)
    run = []
    for el, g in cut:
        if g >= best - 0.005:
            run.append(el)
        elif run:
            break
    # A run that reaches the zenith is a peak there.
    return (90.0 if max(run) >= 90 else (min(run) + max(run)) / 2), best


def nec_gain_at(pattern, elevation):
    return min(pattern, key=lambda p: abs(90 - p[0] - elevation))[2]


def ground_section(miran, nec, subset):
    s = Rows("Over a perfect ground and with lossy wires, against nec2c",
             "nec2c (NEC-2) with a perfect ground (GN 1) and wire conductivity (LD 5), on the decks "
             "`miran run ... --format nec` writes",
             "The elements are horizontal at height h over the ground; MIRAN takes the ground in by images "
             "(each mode's mutual impedance with the image of its source, whose current is reversed). nec2c's "
             "frequency is scaled by 299.8 / 300 so that both see the same wavelength (MIRAN's kernel takes "
             "c = 3E8 m/s), and its cuts run from the zenith in steps of 0.1 degree (the decks' own "
             "5-degree sphere replaced by that cut, in the plane broadside to the wires). Its gains are printed to "
             "0.01 dB, so on a flat lobe its take-off angle is a run of elevations a degree or more wide: "
             "its take-off is the middle of that run, and MIRAN's is held to nec2c's gain there (within "
             "0.02 dB of nec2c's peak) as well as to the angle. The take-off angle of a dipole is the lowest "
             "of its equal lobes (above 3/4 wavelength the ground's factor has two); below a quarter "
             "wavelength it is the zenith. The tolerances are those of the free-space rows above: the "
             "resistance 2.5 % at 15 modes (the feed models differ most close to the ground), the reactance "
             "6 ohm, the gain 0.05 dB for the dipole and 0.5 dB for the Yagi. The copper dipole's loss is "
             "held to nec2c's within 3 % and to the closed form of a sinusoidal current (R' L / 2, R' = "
             "Rs / (2 pi a) + 1 / (4 pi a^2 sigma)) within 7 %: the thin wire's current is not quite a "
             "sinusoid.")
    L, a = 0.48, 0.001
    heights = [0.25, 0.5] if subset else [0.1, 0.2, 0.25, 0.3, 0.4, 0.5, 0.6, 0.75, 1.0]
    broadside = "RP 0 901 1 1000 0 0 0.1 0"  # the decks lay horizontal wires along y
    for h in heights:
        over = dict(freq_ghz=0.3, length_cm=L * 100, radius_cm=a * 100, modes=15, ground="perfect",
                    height_cm=round(h * 100, 6))
        d = miran.deck("dipole", **over)
        src, pat = nec.run(with_pattern(d, broadside))
        z_nec = src[0][2]
        el_nec, g_nec = nec_takeoff(pat)
        r = miran.run("dipole", **over)["outputs"]
        inp = f"dipole 0.48 wvl, a 0.001 wvl, h {h} wvl, 15 modes / {segments(d)} segments"
        s.add(inp, "R_in (ohm)", r["zin_re_ohm"], z_nec.real, 0.025, rel=True)
        s.add(inp, "X_in (ohm)", r["zin_im_ohm"], z_nec.imag, 6.0)
        s.add(inp, "peak gain (dBi)", r["peak_gain_dbi"], g_nec, 0.05)
        s.add(inp, "take-off angle (deg)", r["takeoff_deg"], el_nec, 1.0)
        s.add(inp, "nec2c gain at MIRAN's take-off less its peak (dB)", nec_gain_at(pat, r["takeoff_deg"]), g_nec,
              0.02)
        if not subset:
            s.add(inp, "take-off angle (deg) vs asin(lambda / 4h)", r["takeoff_deg"],
                  math.degrees(math.asin(min(1.0, 1 / (4 * h)))), 0.01)

    # The worked Yagi at 1 GHz, 15 cm (half a wavelength) and 30 cm up.
    for h in ([0.15] if subset else [0.15, 0.3]):
        yagi = dict(freq_ghz=1, directors=1, radius_cm=0.1, reflector_length_cm=15.5, fed_length_cm=14.5,
                    fed_spacing_cm=6, director1_length_cm=13.5, director1_spacing_cm=6, modes=11,
                    ground="perfect", height_cm=h * 100)
        d = miran.deck("yagi", **yagi)
        src, pat = nec.run(with_pattern(d, broadside))
        _, back = nec.run(with_pattern(d, "RP 0 901 1 1000 0 180 0.1 0"))
        z_nec = src[0][2]
        el_nec, g_nec = nec_takeoff(pat)
        r = miran.run("yagi", **yagi)["outputs"]
        inp = (f"Yagi 15.5/14.5/13.5 cm, 6 cm apart, a 0.1 cm, 1 GHz, h {h * 100:g} cm, 11 modes / "
               f"{segments(d)} segments")
        s.add(inp, "R_in (ohm)", r["zin_re_ohm"], z_nec.real, 0.06, rel=True)
        s.add(inp, "X_in (ohm)", r["zin_im_ohm"], z_nec.imag, 25.0)
        s.add(inp, "gain at take-off (dBi)", r["peak_gain_dbi"], g_nec, 0.5)
        s.add(inp, "take-off angle (deg)", r["takeoff_deg"], el_nec, 1.0)
        if not subset:
            s.add(inp, "front-to-back at take-off (dB)", r["front_to_back_db"],
                  g_nec - nec_gain_at(back, el_nec), 3.0)

    # A copper half-wave dipole of radius 1 mm at 3.5 MHz.
    half = 0.3 / 0.0035 / 4
    copper = dict(freq_ghz=0.0035, length_cm=half * 200, radius_cm=0.1)
    d = miran.deck("dipole", **copper, conductor="copper")
    nec.run(with_pattern(d, "XQ"))
    eff_nec = nec.efficiency()
    for modes in ([15] if subset else [7, 15, 31]):
        cu = miran.run("dipole", **copper, modes=modes, conductor="copper")["outputs"]
        pec = miran.run("dipole", **copper, modes=modes)["outputs"]
        f = 3.5e6
        rs = surface_resistance(f)
        r_loss = (rs / (2 * math.pi * a) + 1 / (4 * math.pi * a * a * SIGMA_CU)) * half
        inp = f"copper dipole 0.5 wvl, a 1 mm, 3.5 MHz, {modes} modes / {segments(d)} segments"
        s.add(inp, "loss (100 - efficiency, %) vs nec2c LD 5", 100 - cu["efficiency_percent"], 100 - eff_nec, 0.03,
              rel=True)
        s.add(inp, "loss resistance (ohm) vs the sinusoid's closed form",
              (1 - cu["efficiency_percent"] / 100) * cu["zin_re_ohm"], r_loss, 0.07, rel=True)
        if not subset:
            s.add(inp, "efficiency (%) vs the closed form", cu["efficiency_percent"],
                  100 * pec["zin_re_ohm"] / (pec["zin_re_ohm"] + r_loss), 0.02, rel=True)
    return s


# ---------------------------------------------------------------- lines and waveguides

def surface_resistance(f_hz, sigma=SIGMA_CU):
    return math.sqrt(2 * math.pi * f_hz * MU0 / (2 * sigma))


def lines_section(miran, subset):
    s = Rows("Lines and waveguides against textbook closed forms",
             "closed forms (coaxial and two-wire line, rectangular waveguide: the exact "
             "TEM/TE forms; microstrip: Hammerstad's; stripline: the exact zero-thickness "
             "conformal map with complete elliptic integrals from scipy.special)",
             "The conductivity is given as 5.8E7 S/m (conductor=other) so that both sides "
             "use the same copper. MIRAN's line and guide formulas carry the rounded constants "
             "their printed results depend on (c = 3E8 m/s and 120 pi ohm, both 0.07 % above "
             "the exact values, which is the +0.07 % of every impedance and cut-off row; 8.68 dB "
             "a neper and eps0 8.85E-12 in the losses). The coaxial line's TE11 cut-off is the "
             "usual closed-form estimate, here set against the exact root of the Bessel "
             "cross-product (scipy.special.jvp, yvp): within 3 % for b/a from 2.3 to 10. Its "
             "microstrip is a quasi-static closed form of its own, within 2 % of Hammerstad's "
             "effective permittivity and 1 % of his impedance.")
    cu = dict(conductor="other", conductivity_s_per_m=SIGMA_CU)

    # Coaxial line.
    for er, a, b in ([(1.0, 0.1, 0.23)] if subset else [(1.0, 0.1, 0.23), (2.25, 0.045, 0.15), (4.0, 0.05, 0.5)]):
        r = miran.run("coaxial-line", eps_r=er, inner_radius_cm=a, outer_radius_cm=b, attenuation="yes",
                      freq_ghz=3, tan_delta=0.0004, **cu)["outputs"]
        inp = f"coax eps_r {er}, a {a} cm, b {b} cm"
        z0 = ETA0 / (2 * math.pi * math.sqrt(er)) * math.log(b / a)
        s.add(inp, "Z0 (ohm)", r["z0_ohm"], z0, 0.002, rel=True)
        # TE11: the first root of J1'(x) Y1'(x b/a) - J1'(x b/a) Y1'(x) = 0, x = kc a.
        ratio = b / a

        def cross(x):
            return special.jvp(1, x) * special.yvp(1, x * ratio) - special.jvp(1, x * ratio) * special.yvp(1, x)

        x0 = 2 / (1 + ratio)
        grid = np.linspace(0.5 * x0, 1.5 * x0, 400)
        vals = [cross(g) for g in grid]
        k = next(i for i in range(len(grid) - 1) if vals[i] * vals[i + 1] < 0)
        kc = optimize.brentq(cross, grid[k], grid[k + 1]) / (a / 100)
        fc = C0 * kc / (2 * math.pi * math.sqrt(er)) / 1e9
        s.add(inp, "TE11 cut-off (GHz) vs the Bessel root", r["cutoff_ghz"], fc, 0.05, rel=True)
        if not subset:
            f = 3e9
            rs = surface_resistance(f)
            ac = rs / (2 * (ETA0 / math.sqrt(er)) * math.log(b / a)) * (1 / (a / 100) + 1 / (b / 100))
            ad = math.pi * f * math.sqrt(er) * 0.0004 / C0
            s.add(inp + ", 3 GHz", "conductor loss (dB/cm)", r["conductor_loss_db_per_cm"], ac * NP_TO_DB / 100,
                  0.01, rel=True)
            s.add(inp + ", 3 GHz, tan d 4E-4", "dielectric loss (dB/cm)", r["dielectric_loss_db_per_cm"],
                  ad * NP_TO_DB / 100, 0.01, rel=True)

    # Two-wire line.
    for er, d, sep in ([(1.0, 0.2, 1.0)] if subset else [(1.0, 0.2, 1.0), (2.0, 0.1, 0.3), (1.0, 0.1, 0.12)]):
        r = miran.run("two-wire-line", eps_r=er, diameter_cm=d, separation_cm=sep)["outputs"]
        z0 = ETA0 / (math.pi * math.sqrt(er)) * math.acosh(sep / d)
        s.add(f"two-wire eps_r {er}, d {d} cm, D {sep} cm", "Z0 (ohm), acosh form", r["z0_ohm"], z0, 0.01,
              rel=True)

    # Rectangular waveguide: WR-90 and a filled guide.
    for w, h, er, f in ([(2.286, 1.016, 1.0, 10)] if subset else [(2.286, 1.016, 1.0, 10), (4.755, 2.215, 1.0, 5),
                                                                  (2.286, 1.016, 2.1, 8)]):
        out = miran.run("waveguide", width_cm=w, height_cm=h, eps_r=er, freq_ghz=f, attenuation="yes",
                        tan_delta=0.0002, **cu)
        t = out["tables"]["modes"]
        inp = f"guide {w} x {h} cm, eps_r {er}, {f} GHz"
        for i in range(len(t["m"]) if not subset else 1):
            m, n = int(t["m"][i]), int(t["n"][i])
            fc = C0 / (2 * math.sqrt(er)) * math.hypot(m / (w / 100), n / (h / 100)) / 1e9
            s.add(inp, f"TE/TM{m}{n} cut-off (GHz)", t["cutoff_ghz"][i], fc, 0.002, rel=True)
        k = 2 * math.pi * f * 1e9 * math.sqrt(er) / C0
        a_m, b_m = w / 100, h / 100
        beta = math.sqrt(k * k - (math.pi / a_m) ** 2)
        s.add(inp, "TE10 beta (rad/m)", t["beta_rad_per_m"][0], beta, 0.002, rel=True)
        if not subset:
            rs = surface_resistance(f * 1e9)
            eta = ETA0 / math.sqrt(er)
            ac = rs / (a_m ** 3 * b_m * beta * k * eta) * (2 * b_m * math.pi ** 2 + a_m ** 3 * k * k)
            ad = k * k * 0.0002 / (2 * beta)
            o = out["outputs"]
            s.add(inp, "TE10 conductor loss (dB/cm)", o["conductor_loss_db_per_cm"], ac * NP_TO_DB / 100, 0.01,
                  rel=True)
            s.add(inp + ", tan d 2E-4", "TE10 dielectric loss (dB/cm)", o["dielectric_loss_db_per_cm"],
                  ad * NP_TO_DB / 100, 0.01, rel=True)

    # Microstrip (quasi-static), against Hammerstad's forms as textbooks print them.
    for er, hgt, w in ([(2.2, 0.0787, 0.24)] if subset else [(2.2, 0.0787, 0.24), (10.2, 0.0635, 0.06),
                                                             (4.4, 0.16, 0.05), (4.4, 0.16, 1.0)]):
        r = miran.run("microstrip", eps_r=er, height_cm=hgt, width_cm=w)["outputs"]
        u = w / hgt
        ee = (er + 1) / 2 + (er - 1) / 2 / math.sqrt(1 + 12 / u)
        if u <= 1:
            z0 = 60 / math.sqrt(ee) * math.log(8 / u + u / 4)
        else:
            z0 = ETA0 / (math.sqrt(ee) * (u + 1.393 + 0.667 * math.log(u + 1.444)))
        inp = f"microstrip eps_r {er}, h {hgt} cm, w {w} cm (w/h {u:.2f})"
        s.add(inp, "eps_eff", r["eps_eff"], ee, 0.03, rel=True)
        s.add(inp, "Z0 (ohm)", r["z0_ohm"], z0, 0.03, rel=True)

    # Stripline, zero thickness: Z0 = 30 pi / sqrt(eps_r) K(k') / K(k), k = tanh(pi w / 2 b).
    for er, b, w in ([(2.2, 0.32, 0.25)] if subset else [(2.2, 0.32, 0.25), (1.0, 0.5, 0.2), (10.0, 0.2, 0.6)]):
        r = miran.run("stripline", eps_r=er, spacing_cm=b, width_cm=w)["outputs"]
        k = math.tanh(math.pi * w / (2 * b))
        z0 = ETA0 / 4 / math.sqrt(er) * special.ellipk(1 - k * k) / special.ellipk(k * k)
        s.add(f"stripline eps_r {er}, b {b} cm, w {w} cm, t w/1000", "Z0 (ohm), elliptic form", r["z0_ohm"], z0,
              0.03, rel=True)
    return s


# ---------------------------------------------------------------- field solver

def k_ratio(k):
    """K(k) / K(k') by scipy.special (parameter m = k^2)."""
    return special.ellipk(k * k) / special.ellipk(1 - k * k)


def hammerstad_jensen(er, u):
    """Hammerstad and Jensen's microstrip (1980): Z0 and eps_eff of a zero-thickness strip."""
    f = 6 + (2 * math.pi - 6) * math.exp(-(30.666 / u) ** 0.7528)
    z_air = ETA0 / (2 * math.pi) * math.log(f / u + math.sqrt(1 + 4 / u ** 2))
    a = 1 + math.log((u ** 4 + (u / 52) ** 2) / (u ** 4 + 0.432)) / 49 + math.log(1 + (u / 18.1) ** 3) / 18.7
    b = 0.564 * ((er - 0.9) / (er + 3)) ** 0.053
    ee = (er + 1) / 2 + (er - 1) / 2 * (1 + 10 / u) ** (-a * b)
    return z_air / math.sqrt(ee), ee


def field_section(miran, subset):
    s = Rows("The field solver against exact forms and closed forms",
             "exact quasi-static forms by conformal mapping (complete elliptic integrals from "
             "scipy.special) where a line has one; Hammerstad and Jensen's microstrip; and each "
             "analysis's own closed form, run with check=field",
             "MIRAN's field solver (check=field, default tolerance 0.2 %) solves the Laplace "
             "equation on a graded mesh and Richardson-extrapolates; each row's tolerance is the "
             "reference's own accuracy (0 for an exact form) plus the solver's 0.2 % target, except "
             "the exact coaxial, two-wire, stripline and coplanar rows, which are held to 0.1, 0.2, "
             "0.3 and 0.5 %. The closed-form rows are the check=field deviations themselves: "
             "held to each form's stated accuracy (the classic microstrip 1 %, the coupled "
             "microstrip fit 3 %, grounded coplanar waveguide 2 %, the stripline's thick-strip form 0.5 % at "
             "the edges of its declared range). The coplanar waveguide on a "
             "half space is computed on a substrate 50 times the slot width thick. The one row outside its "
             "tolerance is the coupled microstrip fit at gap/h 0.05, the edge of its published range, "
             "where its odd mode parts from the field by 5 %: there check=field warns field_deviation.")
    for er, a, b in [(1.0, 0.1, 0.23)] + ([] if subset else [(2.1, 0.045, 0.15), (1.0, 0.05, 0.5)]):
        r = miran.run("coaxial-line", eps_r=er, inner_radius_cm=a, outer_radius_cm=b, check="field")["outputs"]
        z0 = ETA0 / (2 * math.pi * math.sqrt(er)) * math.log(b / a)
        s.add(f"coax eps_r {er}, a {a} cm, b {b} cm", "field Z0 (ohm), ln form", r["field_z0_ohm"], z0, 0.001,
              rel=True)
    for er, d, sep in [(1.0, 0.1, 0.3)] + ([] if subset else [(2.25, 0.1, 0.12), (1.0, 0.02, 0.5)]):
        r = miran.run("two-wire-line", eps_r=er, diameter_cm=d, separation_cm=sep, check="field")["outputs"]
        z0 = ETA0 / (math.pi * math.sqrt(er)) * math.acosh(sep / d)
        s.add(f"two-wire eps_r {er}, d {d} cm, D {sep} cm", "field Z0 (ohm), acosh form", r["field_z0_ohm"], z0,
              0.002, rel=True)
    for er, b, w in [(2.2, 0.32, 0.25)] + ([] if subset else [(1.0, 0.5, 0.05), (4.0, 0.1, 0.5)]):
        r = miran.run("stripline", eps_r=er, spacing_cm=b, width_cm=w, check="field")["outputs"]
        z0 = ETA0 / 4 / math.sqrt(er) * k_ratio(1 / math.cosh(math.pi * w / (2 * b)))
        s.add(f"stripline eps_r {er}, b {b} cm, w {w} cm, t 0", "field Z0 (ohm), elliptic form", r["field_z0_ohm"],
              z0, 0.003, rel=True)
    for er, w, g in [(9.8, 0.05, 0.025)] + ([] if subset else [(4.0, 0.1, 0.01), (12.9, 0.01, 0.04)]):
        r = miran.run("cpw", eps_r=er, height_cm=50 * (w + 2 * g), width_cm=w, gap_cm=g, check="field")["outputs"]
        ee = (er + 1) / 2
        z0 = ETA0 / 4 / math.sqrt(ee) / k_ratio(w / (w + 2 * g))
        inp = f"cpw on a half space, eps_r {er}, w {w} cm, gap {g} cm"
        s.add(inp, "field Z0 (ohm), elliptic form", r["field_z0_ohm"], z0, 0.005, rel=True)
        s.add(inp, "field eps_eff, (eps_r + 1) / 2", r["field_eps_eff"], ee, 0.005, rel=True)
    for er, b, w, g in [(2.2, 0.2, 0.1, 0.05)] + ([] if subset else [(2.2, 0.2, 0.1, 0.01), (4.0, 0.1, 0.2, 0.2)]):
        r = miran.run("coupled-stripline", eps_r=er, spacing_cm=b, width_cm=w, gap_cm=g, check="field")["outputs"]
        ta, tc = math.tanh(math.pi * w / (2 * b)), math.tanh(math.pi * (w + g) / (2 * b))
        ze = ETA0 / 4 / math.sqrt(er) / k_ratio(ta * tc)
        zo = ETA0 / 4 / math.sqrt(er) / k_ratio(ta / tc)
        inp = f"coupled stripline eps_r {er}, b {b} cm, w {w} cm, gap {g} cm, t 0"
        s.add(inp, "field Z even (ohm), elliptic form", r["field_z_even_ohm"], ze, 0.003, rel=True)
        s.add(inp, "field Z odd (ohm), elliptic form", r["field_z_odd_ohm"], zo, 0.003, rel=True)
    for er, u in [(4.4, 1.0)] + ([] if subset else [(2.2, 0.2), (10.0, 0.5), (4.4, 3.0), (10.0, 10.0)]):
        out = miran.run("microstrip", eps_r=er, height_cm=0.1, width_cm=0.1 * u, check="field")["outputs"]
        z0, ee = hammerstad_jensen(er, u)
        err = out["field_error_percent"] / 100
        inp = f"microstrip eps_r {er}, w/h {u}"
        s.add(inp, "field eps_eff vs Hammerstad-Jensen (0.2 %)", out["field_eps_eff"], ee, 0.002 + err, rel=True)
        s.add(inp, "field Z0 (ohm) vs Hammerstad-Jensen (0.13 %)", out["field_z0_ohm"], z0, 0.0013 + err, rel=True)
        s.add(inp, "classic closed form's deviation from the field (%)", out["deviation_percent"], 0, 1.0)
    # The stripline's thick-strip form at the edges of the range its envelope declares:
    # w/(b - t) 10, t/b 0.2, w/t 0.7 (0.5 % stated; the solver's error estimate allowed for).
    for w, t in [(1.0, 0.2)] + ([] if subset else [(10.0, 0.001), (0.035, 0.05)]):
        out = miran.run("stripline", eps_r=1.0, spacing_cm=1.0, width_cm=w, thickness_cm=t, check="field")["outputs"]
        s.add(f"stripline eps_r 1.0, b 1 cm, w {w} cm, t {t} cm", "thick-strip form's deviation from the field (%)",
              out["deviation_percent"], 0, 0.5 + out["field_error_percent"])
    for u, g in [(1.0, 1.0)] + ([] if subset else [(0.2, 0.2), (2.0, 0.2), (2.0, 2.0), (1.0, 0.05)]):
        out = miran.run("coupled-microstrip", eps_r=4.4, height_cm=0.1, width_cm=0.1 * u, gap_cm=0.1 * g,
                        check="field")["outputs"]
        s.add(f"coupled microstrip eps_r 4.4, w/h {u}, gap/h {g}", "even/odd fit's deviation from the field (%)",
              out["deviation_percent"], 0, 3.0)
    for grounded in [True] + ([] if subset else [False]):
        name = "grounded-cpw" if grounded else "cpw"
        out = miran.run(name, eps_r=9.8, height_cm=0.0635, width_cm=0.05, gap_cm=0.025, check="field")["outputs"]
        s.add(f"{name} eps_r 9.8, h 0.0635 cm, w 0.05 cm, gap 0.025 cm", "closed form's deviation from the field (%)",
              out["deviation_percent"], 0, 2.0 if grounded else 1.0)
    return s


# ---------------------------------------------------------------- syntheses

def synthesis_section(miran, subset):
    s = Rows("Array syntheses against scipy.signal.windows",
             "scipy.signal.windows.chebwin(N, at) and taylor(N, nbar, sll), both scaled to a "
             "largest weight of 1",
             "Each row is the largest difference over the N weights. MIRAN's Chebyshev "
             "synthesis runs in single precision, so its weights agree with chebwin to about "
             "1E-7 of the largest (tolerance 1E-5). The Taylor rows compare two different "
             "discretisations of the same n-bar design: MIRAN places the array factor's "
             "zeros where Taylor's line source has them (the first n-bar - 1 pairs moved by "
             "sigma) and takes the weights of that polynomial, while scipy samples the "
             "continuous line-source distribution at the element centres. The two meet as "
             "the array grows, the difference falling as 1/N^2 (the tolerance).")
    cheb = [(5, 20), (10, 30)] if subset else [(5, 20), (8, 25), (10, 30), (16, 40), (31, 35)]
    for n, sll in cheb:
        t = miran.run("linear-array", elements=n, amplitude="chebyshev", sidelobe_db=sll,
                      directivity="no")["tables"]["coefficients"]
        a = np.array(t["amplitude"])
        w = signal.windows.chebwin(n, at=sll)
        s.add(f"Chebyshev N {n}, {sll} dB", "max |w - chebwin|", float(np.max(np.abs(a / a.max() - w / w.max()))),
              0.0, 1e-5)
    tay = [(40, 30, 4)] if subset else [(10, 30, 4), (20, 30, 4), (40, 30, 4), (80, 30, 4), (20, 35, 6), (33, 25, 3)]
    for n, sll, nbar in tay:
        t = miran.run("linear-array", elements=n, amplitude="taylor", sidelobe_db=sll, nbar=nbar,
                      directivity="no")["tables"]["coefficients"]
        a = np.array(t["amplitude"])
        w = signal.windows.taylor(n, nbar=nbar, sll=sll, norm=False)
        s.add(f"Taylor N {n}, {sll} dB, n-bar {nbar}", "max |w - taylor|",
              float(np.max(np.abs(a / a.max() - w / w.max()))), 0.0, 1.0 / (n * n))
    return s


# ---------------------------------------------------------------- array directivity

def array_section(miran, subset):
    s = Rows("Array directivity against the exact sum",
             "for N uniform isotropic elements a spacing d apart, D = N^2 / (N + 2 sum_{m=1}^{N-1} "
             "(N - m) sin(m k d) / (m k d)), in double precision",
             "MIRAN integrates the power pattern over the half-space by Simpson's rule on a grid "
             "of 4 N + 16 theta steps, or 4 steps per wavelength of the array's length where "
             "that is finer (spacings beyond a wavelength, whose lobes the count-sized grid "
             "misses: 64 elements at 2 wavelengths read 18.126 dB on it, 256 read 24.170). "
             "Tolerance 0.01 dB.")
    cases = [(64, 2.0)] if subset else [(16, 2.0), (64, 2.0), (256, 2.0), (64, 0.5), (256, 0.5), (8, 10.0)]
    for n, d_wl in cases:
        kd = 2 * math.pi * d_wl
        m = np.arange(1, n)
        exact = n * n / (n + 2 * np.sum((n - m) * np.sin(m * kd) / (m * kd)))
        # The arrays take the wavelength as 0.3 / f_GHz metres: 30 cm at 1 GHz.
        r = miran.run("linear-array", elements=n, spacing_cm=d_wl * 30, freq_ghz=1, directivity="yes")["outputs"]
        s.add(f"linear, {n} isotropic elements, {d_wl:g} wavelengths apart", "directivity (dB)",
              r["directivity_db"], 10 * math.log10(exact), 0.01)
    return s


# ---------------------------------------------------------------- special functions

# ---------------------------------------------------------------- horn fits

def horn_loss_db(s, corrugated):
    """The loss of a circular aperture against its uniform in-phase directivity (k a)^2, with
    the quadratic phase 2 pi s (rho / a)^2: TE11 (smooth wall) or J0 (HE11, corrugated)."""
    from scipy import integrate
    # Efficiency |integral of E_x|^2 / (pi a^2 integral of |E|^2), radii in units of a.
    phase = lambda r: 2 * math.pi * s * r * r
    if corrugated:
        field = lambda r: special.j0(2.405 * r)
        power = integrate.quad(lambda r: field(r) ** 2 * r, 0, 1)[0] / 2
    else:
        # TE11's x-component integrated over the angle is pi J0 (J1(u)/u + J1'(u) = J0(u)); its
        # power pi times the radial integral below.
        chi = 1.8412
        field = lambda r: special.j0(chi * r)
        power = integrate.quad(lambda r: ((special.j1(chi * r) / (chi * r) if r > 0 else 0.5) ** 2
                                          + special.jvp(1, chi * r) ** 2) * r, 0, 1)[0]
    re = integrate.quad(lambda r: field(r) * math.cos(phase(r)) * r, 0, 1, limit=200)[0]
    im = integrate.quad(lambda r: field(r) * math.sin(phase(r)) * r, 0, 1, limit=200)[0]
    return -10 * math.log10((re * re + im * im) / power)


def horn_section(miran, subset):
    s = Rows("Conical horn fits against the aperture integral",
             "the directivity of the horn's aperture field (TE11 for the smooth wall, J0 for the corrugated "
             "horn's HE11) with the same quadratic phase, integrated by scipy.integrate.quad",
             "The two directivity fits of the conical horns hold within a range of the phase-error parameter "
             "s = a^2 / (2 lambda L); beyond it the analyses warn (conical_phase_error above s = 0.5, "
             "corrugated_phase_error above 1). The smooth-wall loss fit stays within 0.25 dB of the integral "
             "up to s = 0.5 and parts fast beyond (its cubic turns over near s = 0.95). The corrugated fit lies "
             "0.36 dB under the integral even at s = 0 (its efficiency 0.637 against the J0 aperture's 0.692) "
             "and within 0.7 dB of that up to s = 1: held to 1.1 dB. The rows beyond the ranges show where "
             "the limits come from. All at 10 GHz with a 16 cm horn.")
    lam, length = 30 / 10, 16.0
    cases = [(False, 0.375, True), (True, 0.375, True)]
    if not subset:
        cases = [(False, x, x <= 0.5) for x in (0.05, 0.2, 0.375, 0.5, 0.6, 0.7)] + \
                [(True, x, x <= 1) for x in (0.05, 0.375, 0.6, 0.8, 1.0, 1.2)]
    for corrugated, sp, _ in cases:
        radius = round(math.sqrt(2 * lam * length * sp), 4)
        sp = radius ** 2 / (2 * lam * length)
        name = "corrugated-horn" if corrugated else "conical-horn"
        out = miran.run(name, freq_ghz=10, radius_cm=radius, length_cm=length)["outputs"]
        ref = 20 * math.log10(2 * math.pi * radius / lam) - horn_loss_db(sp, corrugated)
        s.add(f"{name} a {radius} cm (s {sp:.3f})", "directivity (dB), fit against the integral",
              out["directivity_db"], ref, 1.1 if corrugated else 0.25)
    return s


def special_section(miran, subset):
    s = Rows("Special functions against scipy.special",
             "scipy.special.fresnel and jv in the closed forms they enter",
             "MIRAN's Fresnel integrals and Bessel functions are fixed rational and polynomial "
             "approximations in single precision; they are reached through the results that "
             "use them: the sectoral and pyramidal horns' directivity (C and S of the aperture's "
             "phase error, the same formula with scipy.special.fresnel) and the circular "
             "patch's E- and H-plane patterns (J0 - J2 and J0 + J2 of k a sin theta, with "
             "scipy.special.jv).")
    horns = [(10, 5.0, 10.0, 30.0)] if subset else [(10, 5.0, 10.0, 30.0), (10, 12.0, 3.0, 40.0),
                                                      (3, 25.0, 30.0, 60.0), (20, 8.0, 9.0, 100.0)]
    for f, b, a, ln in horns:
        lam = 0.3 / f  # the horns' wavelength: 0.3 / f_GHz metres
        am, bm, lm = a / 100, b / 100, ln / 100
        sq, cq = special.fresnel(bm / math.sqrt(2 * lam * lm))
        fe = cq * cq + sq * sq
        wv = math.sqrt(lam * lm)
        su, cu = special.fresnel((wv / am + am / wv) / math.sqrt(2))
        sv, cv = special.fresnel((wv / am - am / wv) / math.sqrt(2))
        fh = (cu - cv) ** 2 + (su - sv) ** 2
        refs = {"e-sectoral-horn": 64 * am * lm * fe / (math.pi * lam * bm),
                "h-sectoral-horn": 4 * math.pi * bm * lm * fh / (lam * am),
                "pyramidal-horn": 8 * math.pi * lm * lm * fh * fe / (am * bm)}
        kinds = ["pyramidal-horn"] if subset else list(refs)
        for kind in kinds:
            r = miran.run(kind, freq_ghz=f, e_plane_cm=b, h_plane_cm=a, length_cm=ln)["outputs"]
            s.add(f"{kind} {f} GHz, b {b} cm, a {a} cm, L {ln} cm", "directivity (dB)", r["directivity_db"],
                  10 * math.log10(refs[kind]), 0.005)
    patches = [(2.0, 2.2, 0.16)] if subset else [(2.0, 2.2, 0.16), (1.0, 10.2, 0.127), (4.0, 1.0, 0.3)]
    for rad, er, h in patches:
        out = miran.run("circ-patch", radius_cm=rad, eps_r=er, height_cm=h)
        t = out["tables"]["pattern"]
        # The patterns are drawn at the centre frequency with the wavelength 0.3 / f_GHz.
        ka = 2 * math.pi * out["outputs"]["centre_freq_ghz"] / 0.3 * rad / 100
        th = np.radians(np.array(t["angle_deg"]))
        keep = np.abs(th) < math.radians(89.5)
        x = ka * np.sin(th[keep])
        e_ref = 20 * np.log10(np.abs(special.jv(0, x) - special.jv(2, x)))
        h_ref = 20 * np.log10(np.abs(np.cos(th[keep]) * (special.jv(0, x) + special.jv(2, x))))
        inp = f"circular patch a {rad} cm, eps_r {er}, h {h} cm (k a {ka:.3f}), |theta| < 90"
        s.add(inp, "max |E-plane - (J0 - J2)| (dB)", float(np.max(np.abs(np.array(t["e_plane_db"])[keep] - e_ref))),
              0.0, 0.005)
        s.add(inp, "max |H-plane - cos(t) (J0 + J2)| (dB)",
              float(np.max(np.abs(np.array(t["h_plane_db"])[keep] - h_ref))), 0.0, 0.005)
    return s


# ---------------------------------------------------------------- output

class Convergence:
    """Input impedance against MIRAN's mode count beside nec2c's against its segments: no
    tolerance, the evidence the guide's advice on modes rests on."""

    def __init__(self, title, note):
        self.title, self.note = title, note
        self.rows = []  # (antenna, modes, Z, estimate %, segments, Z nec2c)

    def markdown(self):
        out = [f"## {self.title}", "", self.note, "",
               "| Antenna | MIRAN modes | MIRAN Z_in (ohm) | converge=yes change | nec2c segments | nec2c Z_in (ohm) |",
               "|---|---:|---:|---:|---:|---:|"]
        for name, modes, z, est, segs, zn in self.rows:
            m = f"{modes} | {z.real:.2f} {z.imag:+.2f}j | {est:.2f} %" if modes else " | | "
            n = f"{segs} | {zn.real:.2f} {zn.imag:+.2f}j" if segs else " | "
            out.append(f"| {name} | {m} | {n} |")
        out.append("")
        return out


def convergence_section(miran, nec):
    c = Convergence(
        "Convergence: modes against segments",
        "Each antenna's input impedance as MIRAN's mode count grows (with `converge=yes`: its change "
        "against twice the modes plus one, within the analysis's limit) beside nec2c's as its segment "
        "count grows. The resistance settles within a few modes; the reactance keeps moving with both "
        "programs' feed gaps, MIRAN's at a mode's terminals, nec2c's at a segment's centre, so neither "
        "column has one converged reactance. `modes=auto` stops at the first count under 1 %. One mode "
        "on a half-wave dipole is 11 % under the converged resistance: use `modes=auto`, or 15 modes "
        "and more on a wire, and check with `converge=yes`. nec2c's decks are the program's own "
        "(`--format nec`), their wires cut into each segment count in turn.")

    def add(name, modes_list, run, segs_list, nec_z):
        for i in range(max(len(modes_list), len(segs_list))):
            modes = modes_list[i] if i < len(modes_list) else None
            segs = segs_list[i] if i < len(segs_list) else None
            z = est = None
            if modes:
                o = run(modes)
                z, est = complex(o["zin_re_ohm"], o["zin_im_ohm"]), o["zin_change_percent"]
            c.rows.append((name if i == 0 else "", modes, z, est, segs, nec_z(segs) if segs else None))

    dipole = miran.deck("dipole", freq_ghz=1, length_cm=15, radius_cm=0.01)
    add("dipole 15 cm, a 0.01 cm, 1 GHz", [1, 3, 5, 7, 15, 17, 31],
        lambda m: miran.run("dipole", freq_ghz=1, length_cm=15, radius_cm=0.01, modes=m, converge="yes")["outputs"],
        [11, 21, 51, 101, 201], lambda n: nec.run(with_pattern(with_segments(dipole, n), "XQ"))[0][0][2])
    folded = miran.deck("folded-dipole", freq_ghz=1, length_cm=15, radius1_cm=0.1, radius2_cm=0.1, separation_cm=1)
    add("folded dipole 15 cm, a 0.1 cm, 1 cm apart, 1 GHz", [1, 3, 5, 9, 15],
        lambda m: miran.run("folded-dipole", freq_ghz=1, length_cm=15, radius1_cm=0.1, radius2_cm=0.1,
                            separation_cm=1, modes=m, converge="yes")["outputs"],
        [11, 21, 51, 101], lambda n: nec.run(with_pattern(with_segments(folded, n), "XQ"))[0][0][2])
    yagi = dict(freq_ghz=1, directors=1, radius_cm=0.1, reflector_length_cm=15.5, fed_length_cm=14.5,
                fed_spacing_cm=6, director1_length_cm=13.5, director1_spacing_cm=6)
    yagi_deck = miran.deck("yagi", **yagi)
    add("Yagi 15.5/14.5/13.5 cm, 6 cm apart, a 0.1 cm, 1 GHz", [1, 3, 5, 7, 11],
        lambda m: miran.run("yagi", **yagi, modes=m, converge="yes")["outputs"],
        [11, 21, 41, 81], lambda n: nec.run(with_pattern(with_segments(yagi_deck, n), "XQ"))[0][0][2])
    return c


def number(v):
    if v == 0:
        return "0"
    a = abs(v)
    if a >= 1e4 or a < 1e-3:
        return f"{v:.3e}"
    return f"{v:.5g}" if a < 100 else f"{v:.2f}"


def tolerance(r):
    return f"{r['tol'] * 100:g} %" if r["rel"] else number(r["tol"])


def difference(r):
    if r["rel"]:
        return f"{number(r['diff'])} ({r['diff'] / r['ref'] * 100:+.2f} %)"
    return number(r["diff"])


def markdown(sections, tables=()):
    out = ["# Validation", "",
           "MIRAN's results beside independent ones on the same inputs. Every row is generated by",
           "`tools/validation.py` (run it from the repository root after a build:",
           "`/usr/bin/python3 tools/validation.py`); MIRAN's values are those of",
           "`miran run ... --format json`. The test command runs a few rows of each kind",
           "(`tools/validation.py --subset`) against the same tolerances.", "",
           f"References from nec2c, numpy {np.__version__} and scipy {__import__('scipy').__version__}.", ""]
    for s in sections:
        bad = sum(1 for r in s.rows if not r["ok"])
        out += [f"## {s.title}", "", f"Reference: {s.reference}.", "", s.note, "",
                f"{len(s.rows)} rows, {len(s.rows) - bad} within tolerance.", "",
                "| Inputs | Quantity | MIRAN | Reference | Difference | Tolerance | Verdict |",
                "|---|---|---:|---:|---:|---:|---|"]
        for r in s.rows:
            cell = [r["inputs"].replace("|", "\\|"), r["quantity"].replace("|", "\\|")]
            out.append(f"| {cell[0]} | {cell[1]} | {number(r['miran'])} | {number(r['ref'])} | "
                       f"{difference(r)} | {tolerance(r)} | {'ok' if r['ok'] else 'OUTSIDE'} |")
        out.append("")
    for t in tables:
        out += t.markdown()
    return "\n".join(out)


def write_atomic(path, text):
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, exist_ok=True)
    fd, tmp = tempfile.mkstemp(dir=folder, prefix=".validation-")
    with os.fdopen(fd, "w") as f:
        f.write(text)
    os.chmod(tmp, 0o644)
    os.replace(tmp, path)


def main():
    # chebwin warns that a low-sidelobe window suits spectral analysis poorly: not the use here.
    warnings.filterwarnings("ignore", category=UserWarning)
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--miran", default="build/src/shell/miran")
    p.add_argument("--out", default="docs/validation.md")
    p.add_argument("--subset", action="store_true")
    args = p.parse_args()
    if shutil.which("nec2c") is None:
        print("nec2c is not installed (scripts/setup.sh installs it): skipped")
        return 77
    miran = Miran(args.miran)
    nec = Nec()
    try:
        sections = [wire_section(miran, nec, args.subset), ground_section(miran, nec, args.subset),
                    lines_section(miran, args.subset), field_section(miran, args.subset),
                    synthesis_section(miran, args.subset), array_section(miran, args.subset),
                    horn_section(miran, args.subset),
                    special_section(miran, args.subset)]
        tables = [] if args.subset else [convergence_section(miran, nec)]
    finally:
        nec.close()
    bad = [r for s in sections for r in s.rows if not r["ok"]]
    if args.subset:
        for s in sections:
            for r in s.rows:
                print(f"{'ok ' if r['ok'] else 'OUT'} {r['inputs']}: {r['quantity']}: MIRAN {number(r['miran'])}, "
                      f"reference {number(r['ref'])}, difference {difference(r)}, tolerance {tolerance(r)}")
        print(f"{len(bad)} of {sum(len(s.rows) for s in sections)} rows outside their tolerance")
        return 1 if bad else 0
    write_atomic(args.out, markdown(sections, tables))
    print(f"{args.out}: {sum(len(s.rows) for s in sections)} rows, {len(bad)} outside their tolerance")
    return 0


if __name__ == "__main__":
    sys.exit(main())
