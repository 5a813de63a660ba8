"""One computation: what it takes, what it refuses and how."""
import pickle

import numpy as np
import pytest

import miran
from conftest import batch_json, batch_refusal

DIPOLE = dict(freq_ghz=1, length_cm=15, radius_cm=0.01)
WIRE_WORDS = ["freq_ghz=1", "length_cm=15"]

# (analysis, inputs, the input named, what `miran run` says of the same words or None).
REFUSED = [
    ("dipole", dict(DIPOLE, radius_cm=0), "radius_cm", WIRE_WORDS + ["radius_cm=0"]),
    ("dipole", dict(DIPOLE, modes=2.5), "modes", WIRE_WORDS + ["radius_cm=.01", "modes=2.5"]),
    ("dipole", dict(DIPOLE, modes=40), "modes", WIRE_WORDS + ["radius_cm=.01", "modes=40"]),
    ("dipole", dict(DIPOLE, freq_ghz=1e39), "freq_ghz", ["freq_ghz=1e39", "length_cm=15", "radius_cm=.01"]),
    ("dipole", dict(DIPOLE, loads="x"), "loads", WIRE_WORDS + ["radius_cm=.01", "loads=x"]),
    ("linear-array", dict(amplitude="chebychev"), "amplitude", ["amplitude=chebychev"]),
    ("linear-array", dict(amplitude="file", amplitude_file=[1, 2]), "amplitude_file", None),
    ("dipole", dict(DIPOLE, freq_ghz=float("nan")), "freq_ghz", None),
    ("dipole", dict(DIPOLE, length_cm=np.float32("inf")), "length_cm", None),
    ("no-such-analysis", {}, "name", None),
]


@pytest.mark.parametrize("name, inputs, named, words", REFUSED)
def test_a_refused_value_raises_value_error_naming_the_input(name, inputs, named, words):
    with pytest.raises(ValueError) as refused:
        miran.run(name, **inputs)
    assert refused.value.input == named
    assert str(refused.value) == f"{named}: {refused.value.reason}"
    if words is not None:
        assert str(refused.value) == batch_refusal(name, *words)


# Calls that do not fit the analysis's inputs, as a Python function's wrong call would not.
MISFITS = [
    (dict(DIPOLE, lenght_cm=15), "lenght_cm", "is no input of dipole"),
    (dict(freq_ghz=1, radius_cm=0.01), "length_cm", "is required (dipole length, cm)"),
    (dict(DIPOLE, freq_ghz="1"), "freq_ghz", "expects a number, not str"),
    (dict(DIPOLE, modes=True), "modes", "expects a number, not bool"),
    (dict(DIPOLE, freq_ghz=[1, 2]), "freq_ghz", "miran.run takes one value"),
    (dict(DIPOLE, loads=3), "loads", "expects text"),
    (dict(DIPOLE, jobs=1.5), "jobs", "expects a whole number"),
]


@pytest.mark.parametrize("inputs, named, reason", MISFITS)
def test_a_call_that_does_not_fit_raises_type_error_naming_the_input(inputs, named, reason):
    with pytest.raises(TypeError) as misfit:
        miran.run("dipole", **inputs)
    assert misfit.value.input == named
    assert reason in misfit.value.reason


def test_a_result_knows_its_analysis_and_inputs_and_pickles():
    r = miran.run("dipole", **DIPOLE, modes=3)
    assert isinstance(r, miran.Result) and isinstance(r, dict)
    assert (r.analysis, r.inputs) == ("dipole", dict(DIPOLE, modes=3))
    back = pickle.loads(pickle.dumps(r))
    assert (back, back.analysis, back.inputs) == (r, r.analysis, r.inputs)


def test_numbers_of_numpy_and_python_kinds_are_the_same_input():
    expected = miran.run("dipole", **DIPOLE)
    assert miran.run("dipole", freq_ghz=np.float32(1), length_cm=np.int64(15), radius_cm=np.array(0.01)) == expected
    assert miran.run("dipole", **DIPOLE, modes=np.int32(1), jobs=2) == expected


def test_an_unsolvable_configuration_raises_unsolvable():
    # No dipole fed: nothing flows, no impedance to give (exit status 3 on the command line).
    with pytest.raises(miran.Unsolvable, match="^finite-array: ") as unsolvable:
        miran.run("finite-array", freq_ghz=1, dipoles=2, length_cm=15, radius_cm=0.01, dipole2_y_cm=15,
                  dipole1_feed_re_v=0, dipole2_feed_re_v=0)
    assert isinstance(unsolvable.value, RuntimeError)


def test_a_screens_caution_is_a_warning_beside_the_results():
    # Below the TE10 cut-off (6.56 GHz) there is no attenuation to give, the modes all the same.
    with pytest.warns(miran.Caution, match="attenuation: TE10 is below cut-off"):
        r = miran.run("waveguide", width_cm=2.286, height_cm=1.016, eps_r=1, freq_ghz=5, attenuation=True)
    assert r["modes"]["cutoff_ghz"][0] == pytest.approx(6.562, abs=5e-4)
    assert "total_loss_db_per_cm" not in r


def test_data_files_by_name_or_as_numbers_and_yes_no_as_bool(tmp_path):
    # A five-element array of the 20 dB Chebyshev amplitudes, given as a file and as numbers.
    amplitudes = [0.518, 0.833, 1.0, 0.833, 0.518]
    (tmp_path / "AMPL.DAT").write_text("\r\n".join(map(str, amplitudes)) + "\r\n")
    common = dict(elements=5, spacing_cm=15, freq_ghz=1, amplitude="file")
    from_file = miran.run("linear-array", **common, amplitude_file=tmp_path / "AMPL.DAT")
    from_numbers = miran.run("linear-array", **common, amplitude_file=np.array(amplitudes))
    np.testing.assert_array_equal(from_file["pattern"]["level_db"], from_numbers["pattern"]["level_db"])
    assert from_file["directivity_db"] == from_numbers["directivity_db"]
    words = ["elements=5", "spacing_cm=15", "freq_ghz=1", "amplitude=file", f"amplitude_file={tmp_path / 'AMPL.DAT'}"]
    assert batch_json("linear-array", *words)["outputs"]["directivity_db"] == from_file["directivity_db"]
    assert "directivity_db" not in miran.run("linear-array", **common, amplitude_file=amplitudes, directivity=False)
    with pytest.raises(ValueError, match="amplitude_file: cannot read"):
        miran.run("linear-array", **common, amplitude_file=tmp_path / "missing.dat")


def test_a_yagi_over_ground_gives_its_takeoff_angle_and_gain_in_one_call():
    yagi = dict(freq_ghz=1, directors=1, radius_cm=0.1, reflector_length_cm=15.5, fed_length_cm=14.5,
                fed_spacing_cm=6, director1_length_cm=13.5, director1_spacing_cm=6, modes=11,
                ground="perfect", height_cm=15)
    r = miran.run("yagi", **yagi)
    words = [f"{k}={v}" for k, v in yagi.items()]
    j = batch_json("yagi", *words)
    assert r["takeoff_deg"] == j["outputs"]["takeoff_deg"]
    assert r["peak_gain_dbi"] == j["outputs"]["peak_gain_dbi"] == r["forward_gain_db"]
    assert 20 < r["takeoff_deg"] < 30
    cut = r["elevation"]
    assert cut["elevation_deg"].tolist() == list(range(91))
    assert cut["gain_dbi"].max() == pytest.approx(r["peak_gain_dbi"], abs=0.05)
    assert "takeoff_deg" not in miran.run("yagi", **dict(yagi, ground="none"))


def test_a_result_beyond_its_model_warns_as_the_batch_mode_does():
    # MHz typed as GHz.
    inputs = dict(DIPOLE, freq_ghz=999)
    with pytest.warns(miran.ModelWarning) as caught:
        r = miran.run("dipole", **inputs)
    expected = batch_json("dipole", "freq_ghz=999", "length_cm=15", "radius_cm=.01")["warnings"]
    assert r.warnings == expected and [w["code"] for w in expected] == ["wire_radius_wavelength", "mode_long"]
    assert [(w.message.code, w.message.inputs) for w in caught] == [(w["code"], w["inputs"]) for w in expected]
    assert issubclass(miran.ModelWarning, miran.Caution)
    assert pickle.loads(pickle.dumps(r)).warnings == r.warnings
    with pytest.warns(miran.ModelWarning, match=r"mode_long .*\(at 1 of 2 points\)"):
        s = miran.sweep("dipole", freq_ghz=[1, 999], length_cm=15, radius_cm=0.01)
    assert [(w["point"], w["code"]) for w in s.warnings] == [(1, "wire_radius_wavelength"), (1, "mode_long")]


def test_modes_auto_reports_the_count_it_chose():
    r = miran.run("dipole", **DIPOLE, modes="auto")
    assert r["modes_used"] % 2 == 1 and r["zin_change_percent"] < 1
