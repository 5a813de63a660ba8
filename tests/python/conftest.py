"""What the Python module's tests share: `miran run` itself, for the module to agree with,
and the worked examples the batch mode's tests hold (tests/batch/worked_examples_test.cpp)."""
import json
import os
import re
import subprocess
import tempfile
from pathlib import Path

import miran

SOURCE_DIR = Path(os.environ.get("MIRAN_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BINARY = os.environ["MIRAN_BINARY"]
CATALOGUE = {a["name"]: a for a in miran.analyses()}


def batch(*args):
    """`miran run ARGS...` in a fresh folder with no display; the finished process."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["SDL_VIDEODRIVER"] = "nonesuch"
    with tempfile.TemporaryDirectory() as folder:
        return subprocess.run([BINARY, "run", *args], cwd=folder, env=env, capture_output=True, text=True)


def batch_json(*args):
    done = batch(*args, "--format", "json")
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


def batch_refusal(*args):
    """The one line `miran run` prints for a refused input, without its "miran run: "."""
    done = batch(*args)
    assert done.returncode == 2, done.stdout
    return done.stderr.strip().removeprefix("miran run: ")


def worked_examples():
    """{analysis: [[NAME=VALUE, ...], ...]} from the batch tests' table of worked examples."""
    text = (SOURCE_DIR / "tests/batch/worked_examples_test.cpp").read_text()
    start = text.index("examples = {")
    table = text[start : text.index("\n};", start)]
    found = {}
    # {"dipole", "freq_ghz=1 ..." "more ...", {{ ... : the analysis, its words (adjacent literals), the expectations.
    for name, literals in re.findall(r'\{"([a-z0-9-]+)",\s*((?:"[^"]*"\s*)+),\s*\{\{', table):
        words = "".join(re.findall(r'"([^"]*)"', literals)).split()
        found.setdefault(name, []).append(words)
    return found


def inputs_of(name, words):
    """NAME=VALUE words as keyword arguments, numbers as floats (as the catalogue's kinds say)."""
    kinds = {i["name"]: i["kind"] for i in CATALOGUE[name]["inputs"]}
    kwargs = {}
    for w in words:
        key, value = w.split("=", 1)
        kwargs[key] = float(value) if kinds[key] in ("number", "whole") else value
    return kwargs
