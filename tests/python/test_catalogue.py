"""The module describes and computes every analysis as `miran run` does."""
import json
import warnings

import numpy as np
import pytest

import miran
from conftest import CATALOGUE, batch, batch_json, inputs_of, worked_examples

EXAMPLES = worked_examples()


def test_analyses_is_the_batch_catalogue():
    listed = batch("--list", "--format", "json")
    assert listed.returncode == 0
    assert miran.analyses() == json.loads(listed.stdout)


def test_the_worked_examples_cover_the_catalogue():
    # The parse of the batch tests' table found every analysis (a change of its layout fails here).
    assert sorted(EXAMPLES) == sorted(CATALOGUE)
    assert sum(len(v) for v in EXAMPLES.values()) > len(CATALOGUE)


@pytest.mark.parametrize("name", list(CATALOGUE))
def test_worked_example_equals_the_batch_json(name):
    assert name in EXAMPLES
    for words in EXAMPLES[name]:
        expected = batch_json(name, *words)
        assert expected["status"] == "ok"
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", miran.Caution)
            got = miran.run(name, **inputs_of(name, words))
        described = CATALOGUE[name]
        outputs = {k: v for k, v in got.items() if not isinstance(v, (dict, complex))}
        assert outputs == expected["outputs"], words
        assert all(type(v) is float for v in outputs.values())
        tables = {k: v for k, v in got.items() if isinstance(v, dict)}
        assert sorted(tables) == sorted(expected.get("tables", {}))
        for table, columns in expected.get("tables", {}).items():
            for column, values in columns.items():
                array = tables[table][column]
                assert isinstance(array, np.ndarray) and array.dtype == np.float64 and array.ndim == 1
                np.testing.assert_array_equal(array, np.array(values, dtype=float), err_msg=f"{table}.{column}")
        # The complex values are exactly their parts.
        check_complex(got)
        for table in tables.values():
            check_complex(table)


def parts(names, key):
    """The real and imaginary parts the complex value `key` is made of (zin_ohm: zin_re_ohm, zin_im_ohm)."""
    for n in names:
        words = n.split("_")
        if "re" in words:
            i = words.index("re")
            if "_".join(words[:i] + words[i + 1 :]) == key:
                return n, "_".join(words[:i] + ["im"] + words[i + 1 :])
    raise AssertionError(f"{key} has no parts")


def check_complex(values):
    for key, value in values.items():
        if np.iscomplexobj(value):
            re, im = parts(values, key)
            np.testing.assert_array_equal(np.asarray(value), np.asarray(values[re]) + 1j * np.asarray(values[im]))


def test_impedances_come_as_complex_values_too():
    folded = miran.run("folded-dipole", **inputs_of("folded-dipole", EXAMPLES["folded-dipole"][0]))
    assert isinstance(folded["zin_ohm"], complex) and isinstance(folded["isolated_ohm"], complex)
    patch = miran.run("rect-patch", **inputs_of("rect-patch", EXAMPLES["rect-patch"][0]))
    assert patch["impedance"]["zin_ohm"].dtype == np.complex128
    # The dipole's worked example: 73.1 + j 42.4 ohm on its screen.
    z = miran.run("dipole", freq_ghz=1, length_cm=15, radius_cm=0.01)["zin_ohm"]
    assert abs(z - (73.13 + 42.41j)) < 0.01
