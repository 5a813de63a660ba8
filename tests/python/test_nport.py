"""The finite array's N-port Touchstone file: scikit-rf reads back the impedance matrix the
JSON prints at every frequency, S is symmetric, and the matrix gives the active impedances."""
import json
import os
import subprocess

import numpy as np
import pytest

ARRAY = ["finite-array", "dipoles=3", "length_cm=14.5", "radius_cm=0.05", "modes=3", "dipole2_y_cm=15",
         "dipole3_y_cm=30", "dipole3_x_cm=5", "dipole2_feed_re_v=0.5", "dipole2_feed_im_v=0.5", "z0_ohm=75"]
FREQS = [0.9, 1.0, 1.1]


def run(*args):
    return subprocess.run([os.environ["MIRAN_BINARY"], "run", *args], capture_output=True, text=True,
                          check=True).stdout


def result_at(f):
    out = json.loads(run(*ARRAY, f"freq_ghz={f}", "--format", "json"))
    t = out["tables"]["impedance_matrix"]
    z = np.zeros((3, 3), complex)
    for i, j, re, im in zip(t["row"], t["column"], t["z_re_ohm"], t["z_im_ohm"]):
        z[int(i) - 1, int(j) - 1] = complex(re, im)
    return z, out["tables"]["input_impedance"]


def test_the_s3p_read_by_scikit_rf_gives_back_the_impedance_matrix(tmp_path):
    skrf = pytest.importorskip("skrf")
    path = tmp_path / "array.s3p"
    run(*ARRAY, "--sweep", "freq_ghz=0.9:1.1:0.1", "--format", "snp", "--out", str(path))
    net = skrf.Network(str(path))
    assert net.nports == 3
    np.testing.assert_allclose(net.f, np.array(FREQS) * 1e9)
    np.testing.assert_allclose(net.z0, 75)
    for k, f in enumerate(FREQS):
        z, _ = result_at(f)
        # Z = Z0 (1 + S)(1 - S)^-1 by hand: Debian's scikit-rf 0.15 fails in its own s2z on
        # today's numpy (np.complex).
        s, one = net.s[k], np.eye(3)
        # The JSON prints a table's cells to a float's digits.
        np.testing.assert_allclose(75 * (one + s) @ np.linalg.inv(one - s), z, rtol=1e-6)
        np.testing.assert_allclose(net.s[k], net.s[k].T, atol=1e-12)  # reciprocity


def test_the_matrix_gives_the_active_impedances_of_the_feeds():
    # The feeds are single precision, and the JSON's cells a float's digits.
    v = np.array([1, 0.5 + 0.5j, 1])
    for f in FREQS:
        z, active = result_at(f)
        i = np.linalg.solve(z, v)
        np.testing.assert_allclose(v / i, np.array(active["zin_re_ohm"]) + 1j * np.array(active["zin_im_ohm"]),
                                   rtol=1e-6)
