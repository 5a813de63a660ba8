#!/usr/bin/python3
"""The planar-array directivity integral of arrays_bench, written apart from the
program in numpy on one thread: the same Simpson grid and half-sphere rule, the
array factor by matrix products over the element rows. Prints, for the benchmark's
four arrays, the directivity in dB and the time, to set beside arrays_bench's.

    /usr/bin/python3 tools/directivity_numpy.py [--quick]    (--quick: leave out 32 x 32 non-separable)
"""
import os
import sys
import time

for var in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ[var] = "1"
import numpy as np  # noqa: E402

PI = 3.14159265  # the value the integral's formulas carry
K_1GHZ = np.float32(6.2831853 / 0.3)


def make_array(nx, ny, measured):
    """Amplitudes and phases (degrees) over (j, i), as the benchmark builds them."""
    m = np.arange(1, nx * ny + 1)
    if measured:
        amp = 0.5 + 0.5 * np.abs(np.sin(m.astype(np.float32) * np.float32(1.7)))
        phase = ((m * 37) % 120 - 60).astype(float)
    else:
        amp = np.ones(nx * ny)
        phase = np.zeros(nx * ny)
    return amp.reshape(ny, nx), phase.reshape(ny, nx)


def symmetric(amp, phase, closed, psi_y):
    if amp.shape[0] <= 1:
        return True
    if closed:
        return psi_y == 0
    if np.all(np.abs(phase - phase.flat[0]) <= 1e-4):
        return True
    return bool(np.all(np.abs(phase - phase[:1, :]) <= 1e-4) and np.allclose(amp, amp[::-1, :], rtol=1e-6, atol=0))


def simpson(n):
    w = np.where(np.arange(n) % 2 == 1, 4.0, 2.0)
    w[0] = w[-1] = 1.0
    return w


def uniform_factor(n, x):
    s = np.sin(x / 2)
    small = np.abs(s) < 1e-9
    return np.where(small, 1.0, np.sin(n * x / 2) / np.where(small, 1.0, s * n))


def directivity_db(nx, ny, measured, d_m=0.15, psi_x=-0.5, psi_y=0.0):
    amp, phase = make_array(nx, ny, measured)
    closed = not measured
    kdx = float(np.float32(K_1GHZ * np.float32(d_m)))
    kdy = kdx
    n_theta = round((nx * ny / 4 + 1) * 16)
    full = not symmetric(amp, phase, closed, psi_y)
    n_phi = (4 if full else 2) * n_theta
    d_theta = 1.570796325 / n_theta
    d_phi = (2 * PI if full else PI) / n_phi
    phi = np.arange(n_phi + 1) * d_phi
    w_phi = simpson(n_phi + 1)
    w_theta = simpson(n_theta + 1)
    c = amp * np.exp(1j * np.radians(phase))  # (ny, nx)
    ix = np.arange(nx)
    jy = np.arange(ny)
    total = 0.0
    peak = 0.0
    for a in range(n_theta + 1):
        st = np.sin(a * d_theta)
        u = st * np.cos(phi)
        v = st * np.sin(phi)
        if closed:
            af2 = (uniform_factor(nx, kdx * u + psi_x) * uniform_factor(ny, kdy * v + psi_y)) ** 2
        else:
            ex = np.exp(1j * kdx * np.outer(u, ix))  # (directions, nx)
            rows = ex @ c.T  # row sums, (directions, ny)
            ey = np.exp(1j * kdy * np.outer(v, jy))
            af2 = np.abs(np.sum(rows * ey, axis=1)) ** 2
        p = 2.0 * af2  # isotropic elements: E-theta and E-phi of 1
        peak = max(peak, float(p.max()))
        total += w_theta[a] * float(np.dot(w_phi, p)) * st
    total *= (2.0 if full else 4.0) * d_theta * d_phi / 9
    return 10 * np.log10(peak * 4 * PI / total)


def main():
    quick = "--quick" in sys.argv
    cases = [("10x10 uniform", 10, 10, False), ("32x32 uniform", 32, 32, False),
             ("10x10 non-separable", 10, 10, True), ("32x32 non-separable", 32, 32, True)]
    print(f"{'case':<20} {'dB':>10} {'ms':>12}   (numpy {np.__version__}, one thread)")
    for name, nx, ny, measured in cases:
        if quick and nx * ny > 200 and measured:
            continue
        t0 = time.perf_counter()
        d = directivity_db(nx, ny, measured)
        ms = (time.perf_counter() - t0) * 1e3
        print(f"{name:<20} {d:10.4f} {ms:12.1f}", flush=True)


if __name__ == "__main__":
    main()
