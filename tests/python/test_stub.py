"""The type stub and the docstrings are written from the catalogue: a checker or an editor
sees every analysis's inputs, with their units, and the types of its results."""
import os
import subprocess
import sys
import textwrap

import miran


def mypy(*args, cwd):
    return subprocess.run([sys.executable, "-m", *args], cwd=cwd, capture_output=True, text=True, env=os.environ)


def test_the_stub_matches_the_module(tmp_path):
    done = mypy("mypy.stubtest", "miran", "--mypy-config-file", os.devnull, cwd=tmp_path)
    assert done.returncode == 0, done.stdout + done.stderr


def test_a_checker_knows_the_inputs_and_the_results(tmp_path):
    (tmp_path / "use.py").write_text(
        textwrap.dedent(
            """\
            import numpy, miran
            r = miran.run("dipole", freq_ghz=1, length_cm=15, radius_cm=0.01)
            reveal_type(r["zin_ohm"])
            miran.run("dipole", freq_ghz=1, lenght_cm=15, radius_cm=0.01)
            miran.run("yagi", freq_ghz=1, radius_cm=0.1)
            miran.run("linear-array", amplitude="chebychev")
            s = miran.sweep("dipole", freq_ghz=numpy.linspace(0.8, 1.2, 5), length_cm=15, radius_cm=0.01)
            reveal_type(s["gain_db"])
            reveal_type(miran.run("pyramidal-horn", freq_ghz=10, e_plane_cm=10, h_plane_cm=12, length_cm=30)["pattern"])
            """
        )
    )
    done = mypy("mypy", "--cache-dir", str(tmp_path / "cache"), "--no-error-summary", "use.py", cwd=tmp_path)
    lines = done.stdout.splitlines()
    errors = sorted({int(line.split(":")[1]) for line in lines if ": error:" in line})
    assert errors == [4, 5, 6], done.stdout
    notes = {int(line.split(":")[1]): line for line in lines if "Revealed type" in line}
    assert '"builtins.complex"' in notes[3]
    assert "MaskedArray" in notes[8]
    assert "_PyramidalHornPattern" in notes[9]


def test_each_analysis_has_its_own_page_naming_every_input_with_its_unit(capsys):
    for a in miran.analyses():
        assert f"  {a['name']} " in miran.run.__doc__
        miran.help(a["name"])
        page = capsys.readouterr().out
        assert page.startswith(f"{a['name']}: {a['summary']}")
        for i in a["inputs"]:
            assert (f"{i['name']} [{i['unit']}]" if i["unit"] else f"  {i['name']} ") in page
        # Another analysis's page is not this one's.
        assert all(not line.startswith(f"{b['name']}: ") for b in miran.analyses() if b != a for line in page.splitlines())
    # run's own page names the analyses and points to their pages, not all of them in one.
    assert len(miran.run.__doc__.splitlines()) < 80
    assert miran.sweep.__doc__.startswith("sweep(name, /, *, jobs=0, **inputs)")
    assert miran.touchstone.__doc__.startswith("touchstone(result, path=None, z0_ohm=None)")
