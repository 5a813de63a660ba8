"""The tuned-Yagi example runs through to its picture."""
import subprocess
import sys

import matplotlib.image

from conftest import SOURCE_DIR


def test_the_yagi_example_writes_its_plot(tmp_path):
    png = tmp_path / "yagi.png"
    done = subprocess.run(
        [sys.executable, str(SOURCE_DIR / "examples/yagi_tuning.py"), "--iterations", "12", "--out", str(png)],
        cwd=tmp_path,
        capture_output=True,
        text=True,
    )
    assert done.returncode == 0, done.stderr
    assert "evaluations" in done.stdout and f"wrote {png}" in done.stdout
    # The band goal's answer as a command line, over the band.
    assert "miran run yagi" in done.stdout and "--sweep freq_ghz=0.97:1.03:0.01" in done.stdout
    assert matplotlib.image.imread(png).shape[:2] == (462, 1210)
    assert [p.name for p in tmp_path.iterdir()] == ["yagi.png"]  # no temporary file left
