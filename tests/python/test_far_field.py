"""miran.far_field: the grid --far-field writes, as numpy arrays, its gain the analysis's own."""
import csv
import os
import subprocess

import numpy as np
import pytest

import miran

YAGI = dict(freq_ghz=1, directors=1, radius_cm=0.1, modes=5, reflector_length_cm=15.5, fed_length_cm=14.5,
            fed_spacing_cm=6, director1_length_cm=13.5, director1_spacing_cm=6)


def test_the_arrays_are_the_command_lines_file(tmp_path):
    f = miran.far_field("yagi", step=(10, 30), ground="perfect", height_cm=15, **YAGI)
    words = [f"{k}={v}" for k, v in YAGI.items()] + ["ground=perfect", "height_cm=15"]
    subprocess.run([os.environ["MIRAN_BINARY"], "run", "yagi", *words, "--far-field", str(tmp_path / "f.csv"),
                    "--far-field-step", "10:30"], check=True, capture_output=True)
    rows = list(csv.DictReader(open(tmp_path / "f.csv")))
    assert f["upper_half"] and f["gain"] == "gain" and len(rows) == 10 * 12 == f["theta_deg"].size
    for name in ("theta_deg", "phi_deg", "gain_dbi"):
        assert np.array_equal(f[name], [float(r[name]) for r in rows])
    assert np.array_equal(f["e_theta"], [complex(float(r["e_theta_re"]), float(r["e_theta_im"])) for r in rows])
    assert np.array_equal(f["e_phi"], [complex(float(r["e_phi_re"]), float(r["e_phi_im"])) for r in rows])
    live = f["gain_dbi"] > -100  # the nulls are written at the floor, -200
    gain = 10 * np.log10(np.abs(f["e_theta"][live]) ** 2 + np.abs(f["e_phi"][live]) ** 2)
    assert np.ptp(gain - f["gain_dbi"][live]) < 1e-9  # one normalisation for every direction


def test_its_largest_gain_is_the_directivity_of_the_array():
    f = miran.far_field("linear-array", step="2:5")
    assert f["gain"] == "directivity" and not f["upper_half"]
    assert f["gain_dbi"].max() == pytest.approx(miran.run("linear-array")["directivity_db"], abs=5e-3)


def test_what_has_no_far_field_or_a_bad_step_is_refused():
    with pytest.raises(ValueError, match="dipole-rcs has no far field"):
        miran.far_field("dipole-rcs", freq_ghz=1, length_cm=15, radius_cm=0.01)
    with pytest.raises(ValueError, match="step"):
        miran.far_field("yagi", step=(7, 5), **YAGI)
    with pytest.raises(TypeError, match="step"):
        miran.far_field("yagi", step=(2, 5, 1), **YAGI)
