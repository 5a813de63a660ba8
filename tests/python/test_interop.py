"""A result in the notebook's other tools: the Touchstone file on disk, pandas, scikit-rf."""
import sys

import numpy as np
import pytest

import miran

DIPOLE = dict(length_cm=15, radius_cm=0.01)


def band():
    return miran.sweep("dipole", freq_ghz=np.round(np.arange(0.8, 1.2001, 0.05), 12), **DIPOLE)


def test_touchstone_with_a_path_writes_its_text_through_a_renamed_file(tmp_path):
    s = band()
    assert miran.touchstone(s, tmp_path / "d.s1p") is None
    assert miran.touchstone(s, str(tmp_path / "e.s1p"), z0_ohm=75) is None
    assert (tmp_path / "d.s1p").read_text() == miran.touchstone(s)
    assert (tmp_path / "e.s1p").read_text() == miran.touchstone(s, z0_ohm=75)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["d.s1p", "e.s1p"]
    with pytest.raises(OSError):
        miran.touchstone(s, tmp_path / "no" / "such" / "d.s1p")
    with pytest.raises(TypeError):
        miran.touchstone(s, 75)


def test_a_sweep_as_a_dataframe_is_a_row_a_point_in_grid_order():
    pd = pytest.importorskip("pandas")
    # modes=40 is refused at every frequency: those rows are NaN with their status.
    s = miran.sweep("dipole", freq_ghz=[0.9, 1.0], modes=[1, 40, 3], **DIPOLE)
    df = s.to_dataframe()
    assert isinstance(df, pd.DataFrame) and len(df) == 6
    assert list(df.columns[:2]) == ["freq_ghz", "modes"] and df.columns[-1] == "status"
    np.testing.assert_array_equal(df["freq_ghz"], [0.9, 0.9, 0.9, 1.0, 1.0, 1.0])
    np.testing.assert_array_equal(df["modes"], [1, 40, 3, 1, 40, 3])
    for i, (f, m) in enumerate([(0.9, 1), (0.9, 40), (0.9, 3), (1.0, 1), (1.0, 40), (1.0, 3)]):
        if m == 40:
            assert np.isnan(df["zin_re_ohm"][i]) and np.isnan(df["zin_ohm"][i]) and df["status"][i].startswith("refused")
        else:
            one = miran.run("dipole", freq_ghz=f, modes=m, **DIPOLE)
            assert df["zin_ohm"][i] == one["zin_ohm"] and df["gain_db"][i] == one["gain_db"]
            assert df["status"][i] == "ok"


def test_a_run_and_its_tables_as_dataframes():
    pytest.importorskip("pandas")
    patch = dict(length_cm=3, width_cm=4, eps_r=2.2, height_cm=0.158, probe_cm=0.5)
    r = miran.run("rect-patch", **patch)
    row = r.to_dataframe()
    assert len(row) == 1 and row["eps_r"][0] == 2.2 and row["directivity_db"][0] == r["directivity_db"]
    rows = r.to_dataframe("impedance")
    assert len(rows) == 7
    np.testing.assert_array_equal(rows["zin_ohm"], r["impedance"]["zin_ohm"])
    # A sweep's table: each point's rows after its swept inputs and the row number.
    s = miran.sweep("rect-patch", **{**patch, "eps_r": [2.2, 2.33]})
    both = s.to_dataframe("impedance")
    assert len(both) == 14 and list(both.columns[:2]) == ["eps_r", "row"]
    np.testing.assert_array_equal(both["eps_r"], [2.2] * 7 + [2.33] * 7)
    np.testing.assert_array_equal(both["zin_ohm"][7:], miran.run("rect-patch", **{**patch, "eps_r": 2.33})["impedance"]["zin_ohm"])
    with pytest.raises(ValueError, match="no table 'impedence'"):
        r.to_dataframe("impedence")


def test_without_pandas_or_scikit_rf_the_import_error_says_which_package(monkeypatch):
    s = band()
    monkeypatch.setitem(sys.modules, "pandas", None)
    monkeypatch.setitem(sys.modules, "skrf", None)
    with pytest.raises(ImportError, match="python3-pandas"):
        s.to_dataframe()
    with pytest.raises(ImportError, match="python3-scikit-rf"):
        miran.to_network(s)


def test_a_network_is_the_touchstone_file_scikit_rf_reads(tmp_path):
    skrf = pytest.importorskip("skrf")
    s = band()
    for z0 in (None, 75):
        net = miran.to_network(s, z0_ohm=z0)
        miran.touchstone(s, tmp_path / "d.s1p", z0_ohm=z0)
        read = skrf.Network(str(tmp_path / "d.s1p"))
        np.testing.assert_array_equal(net.f, read.f)
        np.testing.assert_array_equal(net.s, read.s)
        np.testing.assert_array_equal(net.z0, read.z0)
    # On its own reference the network's S11 is the sweep's.
    net = miran.to_network(s)
    np.testing.assert_array_equal(net.s[:, 0, 0], np.ma.getdata(s["s11"]))
    np.testing.assert_allclose(net.f, np.ma.getdata(s["freq_ghz"]) * 1e9, rtol=1e-15)
    with pytest.raises(ValueError):
        miran.to_network(miran.run("dipole-rcs", freq_ghz=1, **DIPOLE))


def test_help_of_a_misspelt_analysis_names_the_nearest():
    with pytest.raises(ValueError, match='did you mean "dipole"'):
        miran.help("dipol")
