"""Inputs taken strictly: numbers, numeric arrays and sequences of numbers only; masked
points left out; data files only when the options chosen read them, and regular files only."""
import decimal
import fractions
import os

import numpy as np
import pytest

import miran

DIPOLE = dict(length_cm=15, radius_cm=0.01)


class Floaty:
    def __float__(self):
        return 1.0


# Values that merely convert to a number (bytearray(b"1") would read as 49 GHz).
NOT_NUMBERS = [
    bytearray(b"1"),
    b"1",
    memoryview(b"1"),
    "1",
    decimal.Decimal(1),
    fractions.Fraction(1),
    Floaty(),
    object(),
    None,
    1 + 0j,
    np.bool_(True),
    [1, "2"],
    [1, None],
    [b"1"],
    [True, False],
    np.array(["1"]),
    np.array([1 + 0j]),
    np.array([1], dtype=object),
]


@pytest.mark.parametrize("value", NOT_NUMBERS, ids=repr)
@pytest.mark.parametrize("call", [miran.run, miran.sweep])
def test_what_is_no_number_raises_type_error_naming_the_input(call, value):
    with pytest.raises(TypeError) as misfit:
        call("dipole", freq_ghz=value, **DIPOLE)
    assert misfit.value.input == "freq_ghz"


@pytest.mark.parametrize("value", [[[1, 2], [3]], [1, [2, 3]]], ids=repr)
def test_a_ragged_sequence_raises_value_error_naming_the_input(value):
    with pytest.raises(ValueError) as refused:
        miran.sweep("dipole", freq_ghz=value, **DIPOLE)
    assert (refused.value.input, refused.value.reason) == (
        "freq_ghz",
        "is a ragged sequence: its items are not numbers of one shape",
    )


def test_numbers_of_every_kind_are_taken():
    one = miran.run("dipole", freq_ghz=1, **DIPOLE)["zin_ohm"]
    for value in (1.0, np.int8(1), np.float32(1), np.array(1.0)):
        assert miran.run("dipole", freq_ghz=value, **DIPOLE)["zin_ohm"] == one
    for values in ([1, 1.0], (1, 1), range(1, 2), np.array([1, 1], dtype=np.uint16)):
        assert list(miran.sweep("dipole", freq_ghz=values, **DIPOLE)["zin_ohm"]) == [one] * len(values)


def test_masked_points_are_not_computed_and_come_back_masked():
    # A masked NaN would be refused if it were read; a masked value anywhere masks its whole row.
    freq = np.ma.array([0.9, np.nan, 1.1], mask=[False, True, False])
    s = miran.sweep("dipole", freq_ghz=freq, modes=np.ma.array([1, 99], mask=[False, True]), **DIPOLE)
    assert s["zin_re_ohm"].shape == (3, 2)
    assert np.ma.getmaskarray(s["zin_re_ohm"]).tolist() == [[False, True], [True, True], [False, True]]
    assert s["status"].tolist() == [["ok", "masked: not computed"], ["masked: not computed"] * 2,
                                    ["ok", "masked: not computed"]]
    for i, f in ((0, 0.9), (2, 1.1)):
        assert s["zin_ohm"][i, 0] == miran.run("dipole", freq_ghz=f, **DIPOLE)["zin_ohm"]
    assert np.ma.getmaskarray(s["freq_ghz"]).tolist() == np.ma.getmaskarray(s["zin_re_ohm"]).tolist()
    table = miran.sweep("linear-array", elements=np.ma.array([4, 5], mask=[True, False]))["pattern"]["level_db"]
    assert np.ma.getmaskarray(table)[0].all() and not np.ma.getmaskarray(table)[1].any()
    with pytest.raises(ValueError) as masked:
        miran.run("dipole", freq_ghz=np.ma.masked, **DIPOLE)
    assert masked.value.input == "freq_ghz"
    with pytest.raises(ValueError) as short:
        miran.run("linear-array", elements=2, amplitude="file", amplitude_file=np.ma.array([1, 2], mask=[0, 1]))
    assert short.value.input == "amplitude_file"


def test_a_data_file_is_a_regular_file_read_only_when_its_option_is_chosen(tmp_path):
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    reflector = dict(freq_ghz=10, f_over_d=0.5, diameter_cm=100)
    # feed=cos reads no pattern file: the FIFO is never opened (it would block).
    assert "spillover" in miran.run("reflector", **reflector, exponent_n=2, feed_h_file=fifo)
    for path, says in ((fifo, "a FIFO"), (tmp_path, "a folder"), ("/dev/zero", "a device")):
        with pytest.raises(ValueError) as refused:
            miran.run("reflector", **reflector, feed="file", feed_e_file=path, feed_h_file=path)
        assert refused.value.input == "feed_e_file"
        assert refused.value.reason.endswith(f"{says}, not a regular file")
