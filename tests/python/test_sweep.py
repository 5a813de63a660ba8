"""Sweeps: the grid of the arrays given, every point as its single run, on any number of cores."""
import warnings

import numpy as np
import pytest

import miran
from conftest import batch

DIPOLE = dict(length_cm=15, radius_cm=0.01)
YAGI = dict(freq_ghz=1, directors=2, radius_cm=0.1, reflector_length_cm=15.5, fed_length_cm=14.5,
            fed_spacing_cm=6, director1_spacing_cm=6, director2_spacing_cm=6)


def assert_same_sweep(a, b):
    assert list(a) == list(b)
    for key in a:
        if isinstance(a[key], dict):
            assert_same_sweep(a[key], b[key])
        else:
            np.testing.assert_array_equal(np.ma.getdata(a[key]), np.ma.getdata(b[key]), err_msg=key)
            np.testing.assert_array_equal(np.ma.getmaskarray(a[key]), np.ma.getmaskarray(b[key]), err_msg=key)


def test_a_frequency_sweep_equals_its_single_runs():
    freq_ghz = np.linspace(0.8, 1.2, 401)
    s = miran.sweep("dipole", freq_ghz=freq_ghz, **DIPOLE)
    assert (s["status"] == "ok").all()
    np.testing.assert_array_equal(s["freq_ghz"], freq_ghz)
    for i in (0, 137, 400):
        single = miran.run("dipole", freq_ghz=freq_ghz[i], **DIPOLE)
        assert {k: s[k][i] for k in single} == single
        assert not any(np.ma.getmaskarray(s[k])[i] for k in single)


def test_a_two_dimensional_sweep_has_the_grids_shape_the_first_array_slowest():
    d1, d2 = np.linspace(12, 14, 5), np.array([12.5, 13.0, 13.5])
    s = miran.sweep("yagi", **YAGI, director1_length_cm=d1, director2_length_cm=d2)
    for key in ("director1_length_cm", "director2_length_cm", "zin_ohm", "forward_gain_db", "status"):
        assert s[key].shape == (5, 3), key
    grid1, grid2 = np.meshgrid(d1, d2, indexing="ij")
    np.testing.assert_array_equal(s["director1_length_cm"], grid1)
    np.testing.assert_array_equal(s["director2_length_cm"], grid2)
    single = miran.run("yagi", **YAGI, director1_length_cm=d1[3], director2_length_cm=d2[1])
    assert s["front_to_back_db"][3, 1] == single["front_to_back_db"]
    assert s["zin_ohm"][3, 1] == single["zin_ohm"]


def test_tables_gain_an_axis_for_their_rows():
    eps_r = [2.2, 2.33]
    patch = dict(length_cm=3, width_cm=4, height_cm=0.158, probe_cm=0)
    s = miran.sweep("rect-patch", **patch, eps_r=eps_r)
    assert s["impedance"]["zin_ohm"].shape == (2, 7)
    single = miran.run("rect-patch", **patch, eps_r=eps_r[1])
    for column, values in single["impedance"].items():
        np.testing.assert_array_equal(np.ma.getdata(s["impedance"][column][1]), values)


def test_a_table_longer_at_a_later_point_keeps_every_row():
    # 37 pattern rows at the first point, 91 at the second: the arrays take the longest.
    horn = dict(freq_ghz=10, e_plane_cm=10, h_plane_cm=12, length_cm=30)
    s = miran.sweep("pyramidal-horn", **horn, increment_deg=[5, 2])
    for i, step in enumerate([5, 2]):
        single = miran.run("pyramidal-horn", **horn, increment_deg=step)["pattern"]
        rows = len(single["angle_deg"])
        for column, values in single.items():
            np.testing.assert_array_equal(np.ma.getdata(s["pattern"][column][i, :rows]), values)
            assert not np.ma.getmaskarray(s["pattern"][column][i, :rows]).any()
            assert np.ma.getmaskarray(s["pattern"][column][i, rows:]).all()
    assert s["pattern"]["angle_deg"].shape == (2, 91)


def test_jobs_beyond_the_cores_are_capped_with_a_note(capfd):
    s = miran.sweep("dipole", freq_ghz=np.linspace(0.8, 1.2, 2001), length_cm=15, radius_cm=0.01, jobs=100000)
    assert list(s["status"]) == ["ok"] * 2001
    assert "jobs=100000 is more than the" in capfd.readouterr().err


def test_the_number_of_cores_does_not_change_a_value():
    # 40 arrays with their directivity integrals (which an engine spreads over cores itself when alone).
    inputs = dict(elements=np.arange(2, 42), spacing_cm=12, amplitude="taylor", sidelobe_db=25)
    one = miran.sweep("linear-array", **inputs, jobs=1)
    assert_same_sweep(one, miran.sweep("linear-array", **inputs, jobs=3))
    assert_same_sweep(one, miran.sweep("linear-array", **inputs))


def test_points_without_a_result_are_masked_with_their_status():
    s = miran.sweep("dipole", freq_ghz=1, length_cm=15, radius_cm=[-0.01, 0, 0.01, 0.02])
    # As the status column of `miran run --sweep` says it.
    assert list(s["status"][:2]) == ["refused: radius_cm: must be positive"] * 2
    assert list(s["status"][2:]) == ["ok", "ok"]
    assert list(np.ma.getmaskarray(s["zin_ohm"])) == [True, True, False, False]
    assert np.isfinite(np.ma.getdata(s["zin_re_ohm"])).all()
    assert s["zin_re_ohm"][2] == miran.run("dipole", freq_ghz=1, length_cm=15, radius_cm=0.01)["zin_re_ohm"]


@pytest.mark.parametrize(
    "inputs, named, reason",
    [
        # Not swept and refused at the first point: refused at once, as on the command line.
        (dict(DIPOLE, freq_ghz=[0.9, 1.0], modes=40), "modes", "must be a whole number from 1 to 31"),
        (dict(DIPOLE, freq_ghz=1, modes=[1, 2.5]), "modes", '"2.5" is not a whole number'),
        (dict(DIPOLE, freq_ghz=[1, float("nan")]), "freq_ghz", "must be a finite number, not nan"),
    ],
)
def test_a_refused_call_raises_before_any_point(inputs, named, reason):
    with pytest.raises(ValueError) as refused:
        miran.sweep("dipole", **inputs)
    assert (refused.value.input, refused.value.reason) == (named, reason)


@pytest.mark.parametrize(
    "inputs, named",
    [
        (dict(DIPOLE, freq_ghz=np.ones((2, 2))), "freq_ghz"),
        (dict(DIPOLE, freq_ghz=["1", "2"]), "freq_ghz"),
        (dict(freq_ghz=1, length_cm=15, radius_cm=0.01, loads=["1:0,1", "1:0,2"]), "loads"),
    ],
)
def test_what_cannot_be_swept_raises_type_error(inputs, named):
    with pytest.raises(TypeError) as misfit:
        miran.sweep("dipole", **inputs)
    assert misfit.value.input == named


def test_an_empty_array_is_an_empty_grid():
    s = miran.sweep("dipole", freq_ghz=[], **DIPOLE)
    assert s["zin_ohm"].shape == (0,) and s["status"].shape == (0,)


def grid(start, stop, step):
    """The values of `--sweep NAME=START:STOP:STEP` (twelve significant digits)."""
    count = int(np.floor((stop - start) / step + 1e-9)) + 1
    return np.array([float(f"{start + i * step:.12g}") for i in range(count)])


@pytest.mark.parametrize(
    "name, inputs, words, status",
    [
        ("dipole", dict(DIPOLE, freq_ghz=grid(0.8, 1.2, 0.01)), ["--sweep", "freq_ghz=0.8:1.2:0.01"], 0),
        # Points without a result are named in comments and left out.
        ("dipole", dict(DIPOLE, freq_ghz=grid(-0.1, 0.3, 0.1)), ["--sweep", "freq_ghz=-0.1:0.3:0.1"], 3),
        # A patch's impedance table is a band of its own, computed once.
        ("rect-patch", dict(length_cm=3, width_cm=4, eps_r=2.2, height_cm=0.158, probe_cm=0), [], 0),
        # Rows out of the feed's range have no impedance.
        (
            "aperture-patch",
            dict(eps_r=2.2, height_cm=0.16, length_cm=4, width_cm=3, feed_eps_r=2.2, feed_height_cm=0.16,
                 slot_length_cm=1.2, slot_width_cm=0.1, feed_width_cm=0.5, stub_length_cm=0.6, centre_freq_ghz=6.8),
            [],
            0,
        ),
    ],
)
def test_touchstone_is_the_batch_modes_file(name, inputs, words, status):
    given = [f"{k}={v:.12g}" for k, v in inputs.items() if np.ndim(v) == 0]
    done = batch(name, *given, *words, "--format", "s1p")
    assert done.returncode == status, done.stderr
    compute = miran.sweep if words else miran.run
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", miran.Caution)
        assert miran.touchstone(compute(name, **inputs)) == done.stdout


def data_lines(text):
    return [line for line in text.splitlines() if not line.startswith("!")]


def test_touchstone_takes_another_reference():
    freq_ghz = grid(0.8, 1.2, 0.1)
    s = miran.sweep("dipole", freq_ghz=freq_ghz, **DIPOLE)
    on_75 = data_lines(miran.touchstone(s, z0_ohm=75))
    assert on_75 == data_lines(miran.touchstone(miran.sweep("dipole", freq_ghz=freq_ghz, **DIPOLE, z0_ohm=75)))
    assert on_75[0] == "# GHZ S RI R 75"
    # S11 = (Z - Z0) / (Z + Z0) of the sweep's own impedance.
    z = np.ma.getdata(s["zin_ohm"])
    s11 = np.array([complex(float(a), float(b)) for a, b in (line.split()[1:] for line in on_75[1:])])
    np.testing.assert_allclose(s11, (z - 75) / (z + 75), rtol=1e-14)


@pytest.mark.parametrize(
    "result, z0_ohm, named",
    [
        # A Touchstone file holds one sweep of the frequency.
        (lambda: miran.sweep("dipole", freq_ghz=[0.9, 1], length_cm=[14, 15], radius_cm=0.01), None, "length_cm"),
        (lambda: miran.sweep("dipole", freq_ghz=[0.9, 1], **DIPOLE), 0, "z0_ohm"),
        (lambda: miran.run("dipole-rcs", freq_ghz=1, **DIPOLE), None, "result"),
        (lambda: miran.run("infinite-array", e_spacing_cm=15, h_spacing_cm=15, length_cm=12, width_cm=0.1,
                           thickness_cm=2, eps_r=2.55, freq_ghz=1, step_deg=30), None, "result"),
    ],
)
def test_touchstone_refuses_what_is_no_frequency_sweep(result, z0_ohm, named):
    with pytest.raises(ValueError) as refused:
        miran.touchstone(result(), z0_ohm=z0_ohm)
    assert refused.value.input == named


def test_touchstone_takes_only_a_result():
    s = miran.sweep("dipole", freq_ghz=[0.9, 1], **DIPOLE)
    with pytest.raises(TypeError) as misfit:
        miran.touchstone(dict(s))
    assert misfit.value.input == "result"
