#!/usr/bin/env python3
"""Writes the seeds of fuzz/fuzz_arrays_engine.cpp: the worked examples in the
order that target reads its stream, and the same with the edge floats of single
precision (zeros of both signs, a denormal, the largest float, NaN, infinity).
Run from the repository root."""
import math
import os
import struct

K_1GHZ = 6.2831853 / 0.3


class seed:
    def __init__(self):
        self.b = bytearray()

    def byte(self, v):
        self.b += bytes([v & 0xFF])

    def f(self, v):
        self.b += struct.pack("<f", v)

    def count(self, lo, v):
        r = v - lo
        self.b += bytes([r & 0xFF, (r >> 8) & 0xFF])


def worked(special=None):
    """special: a float put in place of every second value, or None."""
    s = seed()
    n = [0]

    def f(v):
        n[0] += 1
        s.f(special if special is not None and n[0] % 2 == 0 else v)

    # Element fields: a half-wave X dipole seen broadside at 1 GHz, 7.5 cm above ground.
    s.byte(0)
    for v in (0.0, 1.0, 0.0, 1.0, 0.15, 0.075, K_1GHZ):
        f(v)
    s.byte(2)
    f(0.0)
    f(0.05)
    # Syntheses: Chebyshev 5 at 20 dB; Taylor 9 at 30 dB, n-bar 4; pedestal 2 at -20 dB.
    s.count(-2, 5)
    f(20.0)
    s.count(-2, 9)
    s.count(-2, 9)
    f(30.0)
    f(4.0)
    s.count(-2, 2)
    f(0.15)
    f(-20.0)
    # Conversions: a 30-degree scan, half a wavelength apart.
    for v in (30.0, 45.0, K_1GHZ, 0.15, 0.1):
        f(v)
    # Array: four isotropic elements half a wavelength apart, broadside, cut 0 by 1 degree.
    s.byte(0)
    s.count(0, 4)
    for v in (K_1GHZ, 0.15, 0.15):
        f(v)
    s.byte(1)
    f(0.0)
    f(0.0)
    for _ in range(5):
        f(1.0)
        f(0.0)
    s.byte(1)
    s.byte(0)
    s.byte(0)
    for v in (0.15, 0.1, 0.0, 0.05):
        f(v)
    s.byte(1)
    f(0.0)
    f(0.0)
    f(0.0)
    f(1.0)
    s.byte(0)
    # Entries: the linear array of the acceptance script, five elements, Chebyshev 20 dB.
    s.byte(0)
    s.byte(0)
    s.count(-1, 5)
    s.byte(0)
    s.count(-1, 1)
    f(15.0)
    f(15.0)
    s.byte(0)
    s.byte(1)
    for v in (20.0, 2.0, -20.0):
        f(v)
    s.byte(0)
    for v in (0.0, 0.0, 0.0, 0.0):
        f(v)
    s.byte(0)
    s.byte(0)
    for v in (15.0, 10.0, 0.0, 5.0):
        f(v)
    s.byte(1)
    s.byte(1)
    s.byte(1)
    # Coefficients: five values asked of the stream's own text.
    s.count(-2, 5)
    # Grating lobes: half-wave square grid, beta / k0 = 1.2, the cursor at 30, 45.
    for v in (0.5, 0.5, 90.0, 1.2, 30.0, 45.0):
        f(v)
    return bytes(s.b)


specials = {
    "plain": None,
    "zero": 0.0,
    "minus_zero": -0.0,
    "denormal": struct.unpack("<f", struct.pack("<I", 1))[0],
    "largest": struct.unpack("<f", struct.pack("<I", 0x7F7FFFFF))[0],
    "nan": math.nan,
    "infinity": math.inf,
}
out = "fuzz/seeds/arrays_engine"
os.makedirs(out, exist_ok=True)
for name, special in specials.items():
    with open(os.path.join(out, name), "wb") as fh:
        fh.write(worked(special))
