"""miran.optimize and miran.tolerance: the command's own search and draws, so the same call
gives the command's answer to the last digit; bad goals and variables raise naming them."""
import json
import os
import subprocess
import tempfile

import pytest

import miran
from conftest import BINARY

DIPOLE = dict(freq_ghz=1, radius_cm=0.01, modes=5)


def command_json(*args):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    with tempfile.TemporaryDirectory() as folder:
        done = subprocess.run([BINARY, *args, "--format", "json"], cwd=folder, env=env, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


def test_optimize_gives_the_commands_answer_and_it_runs():
    # The dipole's resonant length (the command-line test's known answer), three seeded starts.
    got = miran.optimize("dipole", vary={"length_cm": (10, 20)}, goals="zin_im_ohm=0", starts=3, seed=7, **DIPOLE)
    want = command_json(
        "optimize", "dipole", "freq_ghz=1", "radius_cm=0.01", "modes=5", "--vary", "length_cm=10:20",
        "--goal", "zin_im_ohm=0", "--starts", "3", "--seed", "7",
    )  # fmt: skip
    assert got == want
    assert got["met"] and got["missed"] is None and got["goals"][0]["met"]
    assert 14.3 < got["inputs"]["length_cm"] < 14.6
    again = miran.run("dipole", **DIPOLE, **got["inputs"])
    assert abs(again["zin_im_ohm"]) < 1e-3


def test_optimize_over_a_band_as_the_command_does():
    band = dict(vary={"director1_length_cm": "12:14", "reflector_length_cm": (14.5, 16.5)},
                goals=["max:forward_gain_db", "front_to_back_db>=10"], max_evals=150)  # fmt: skip
    design = dict(directors=1, radius_cm=0.1, fed_length_cm=14.5, fed_spacing_cm=6, director1_spacing_cm=6)
    got = miran.optimize("yagi", **band, band={"freq_ghz": (0.98, 1.02, 0.02)}, **design)
    want = command_json(
        "optimize", "yagi", *(f"{k}={v}" for k, v in design.items()), "--vary", "director1_length_cm=12:14",
        "--vary", "reflector_length_cm=14.5:16.5", "--goal", "max:forward_gain_db", "--goal", "front_to_back_db>=10",
        "--max-evals", "150", "--band", "freq_ghz=0.98:1.02:0.02",
    )  # fmt: skip
    assert got == want
    assert got["command"].endswith("--sweep freq_ghz=0.98:1.02:0.02")


def test_tolerance_gives_the_commands_spreads_and_yield():
    design = dict(eps_r=4.4, height_cm=0.16, width_cm=0.3059)
    got = miran.tolerance("microstrip", scatter={"width_cm": 0.002, "eps_r": "+-2%:normal"}, samples=400, seed=3,
                          goals=["z0_ohm>=49", "z0_ohm<=51"], **design)  # fmt: skip
    want = command_json(
        "tolerance", "microstrip", "eps_r=4.4", "height_cm=0.16", "width_cm=0.3059", "--scatter", "width_cm=+-0.002",
        "--scatter", "eps_r=+-2%:normal", "--samples", "400", "--seed", "3", "--goal", "z0_ohm>=49",
        "--goal", "z0_ohm<=51",
    )  # fmt: skip
    assert got == want
    z0 = got["outputs"]["z0_ohm"]
    assert z0["p5"] < z0["p50"] < z0["p95"] and 0 < got["yield"] < 1


@pytest.mark.parametrize(
    "call, names",
    [
        (dict(vary={"length_cm": (10, 20)}, goals=["zin_im_om=0"]), ("goals", "zin_im_om")),
        (dict(vary={"length_cm": (10, 20)}, goals=["vswr<<2"]), ("goals", "vswr<<2")),
        (dict(vary={"length_cm": (20, 10)}, goals="zin_im_ohm=0"), ("vary", "reversed")),
        (dict(vary={"modes": (1, 9)}, goals="zin_im_ohm=0", length_cm=15), ("vary", "modes")),
        (dict(vary={"lenght_cm": (10, 20)}, goals="zin_im_ohm=0"), ("vary", "length_cm")),
        (dict(vary={"length_cm": (10, 20)}, goals="zin_im_ohm=0", method="best"), ("method", "best")),
    ],
)
def test_a_bad_goal_or_variable_raises_naming_it(call, names):
    fixed = {k: v for k, v in DIPOLE.items() if k not in call}
    with pytest.raises(ValueError) as e:
        miran.optimize("dipole", **call, **fixed)
    assert e.value.input == names[0] and names[1] in str(e.value)


def test_a_misfit_call_raises_type_error():
    with pytest.raises(TypeError, match="vary"):
        miran.optimize("dipole", vary=["length_cm"], goals="zin_im_ohm=0", **DIPOLE)
    with pytest.raises(TypeError, match="2 or 3 numbers"):
        miran.optimize("dipole", vary={"length_cm": (10,)}, goals="zin_im_ohm=0", **DIPOLE)
    with pytest.raises(ValueError, match="scatter"):
        miran.tolerance("microstrip", scatter={"width_cm": "2%:gauss"}, width_cm=0.3)


def test_a_goal_that_cannot_be_met_is_no_success():
    design = dict(freq_ghz=1, directors=1, radius_cm=0.1, reflector_length_cm=15.5, fed_length_cm=14.5, fed_spacing_cm=6,
                  director1_spacing_cm=6)  # fmt: skip
    with pytest.warns(miran.Caution, match="forward_gain_db>=20 missed by"):
        r = miran.optimize("yagi", vary={"director1_length_cm": (12, 14)}, goals="forward_gain_db>=20", **design)
    assert not r["met"] and not r["goals"][0]["met"] and r["goals"][0]["shortfall"] > 5
    assert r["missed"].startswith("goal forward_gain_db>=20 missed by")
