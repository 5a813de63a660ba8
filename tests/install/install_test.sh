#!/usr/bin/env bash
# The program as a user gets it, from a program-only build directory:
#   tests/install/install_test.sh BUILD-DIR
# 1. `cmake --install` into a temporary prefix; that bin/miran, run from /,
#    starts and shows the main menu (its data found from its own location);
#    copied alone, with no data to find, it says the font is missing and fails.
# 2. `cpack -G DEB`: the package's files and its dependencies; unpacked with
#    dpkg-deb -x into a temporary root, its binary runs the dipole's worked
#    example from a folder outside the source tree and writes there.
# 3. The desktop entry and the man page read cleanly; the copyright file is machine-readable
#    and says MIT for the program and the font's own notice for the font.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "install test: $*" >&2
  exit 1
}
# Acceptance scripts carry comment lines, which the program would take as keys.
keys_of() { grep -v '^#' "$1" >"$2"; }
has_line() { grep -qF -- "$2" "$1" || fail "$1 lacks: $2"; }

menu_status="Use ↑↓ to choose;    Enter to select;    Esc to backup or quit"

# 1. Install into a prefix and start from /.
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
for f in bin/miran libexec/miran-workbench share/miran/HELVB.FON share/miran/BAR.SCR share/miran/XHAIR.SCR \
  share/miran/HELVB.FON.LICENSE share/applications/miran.desktop \
  share/icons/hicolor/128x128/apps/miran.png share/man/man1/miran.1.gz share/doc/miran/guide.md \
  share/doc/miran/copyright share/bash-completion/completions/miran share/zsh/vendor-completions/_miran; do
  [ -e "$tmp/prefix/$f" ] || fail "cmake --install did not put $f"
done
: >"$tmp/empty.keys"
(cd / && "$tmp/prefix/bin/miran" --headless --keys "$tmp/empty.keys" --snap-dir "$tmp/from-root") ||
  fail "the installed program run from / ended with status $?"
has_line "$tmp/from-root/snap-001.txt" "$menu_status"

# The program alone (its two executables), with no data beside it or in the folder it
# starts in: the missing font is said on the screen and on stderr, and it ends with status 1.
mkdir -p "$tmp/alone/bin" "$tmp/alone/libexec" "$tmp/alone/work"
cp "$tmp/prefix/bin/miran" "$tmp/alone/bin/"
cp "$tmp/prefix/libexec/miran-workbench" "$tmp/alone/libexec/"
status=0
(cd "$tmp/alone/work" && "$tmp/alone/bin/miran" --headless --keys "$tmp/empty.keys" --snap-dir "$tmp/alone/snaps" \
  2>"$tmp/alone/stderr") || status=$?
[ "$status" = 1 ] || fail "with no font file the program ended with status $status, not 1"
has_line "$tmp/alone/stderr" "Can't find font file..."
has_line "$tmp/alone/snaps/snap-001.txt" "Can't find font file..."

# 2. The Debian package.
(cd "$build" && cpack -G DEB -B "$tmp/deb" >"$tmp/cpack.log" 2>&1) || {
  cat "$tmp/cpack.log" >&2
  fail "cpack -G DEB failed"
}
deb=$(ls "$tmp"/deb/miran_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libfreetype libpng libstdc++ libc6; do
  case "$depends" in *"$lib"*) ;; *) fail "Depends lacks $lib: $depends" ;; esac
done
# The figure writers read DejaVu Sans at run time: no library dependency names it.
if ldd "$build/src/shell/miran-workbench" | grep -q libcairo; then
  case "$depends" in *fonts-dejavu-core*) ;; *) fail "Depends lacks fonts-dejavu-core: $depends" ;; esac
fi
dpkg-deb -x "$deb" "$tmp/root"
[ -x "$tmp/root/usr/bin/miran" ] || fail "the package holds no usr/bin/miran"
[ -x "$tmp/root/usr/libexec/miran-workbench" ] || fail "the package holds no usr/libexec/miran-workbench"
# A batch run loads no window, graphics or font library (they cost it its start-up).
for lib in libSDL2 libcairo libpng libfreetype libhwy; do
  ! ldd "$tmp/root/usr/bin/miran" | grep -q "$lib" || fail "usr/bin/miran loads $lib"
done
[ -e "$tmp/root/usr/share/miran/HELVB.FON" ] || fail "the package holds no usr/share/miran/HELVB.FON"
[ "$("$tmp/root/usr/bin/miran" --version)" = "miran $(dpkg-deb -f "$deb" Version)" ] ||
  fail "miran --version does not give the package's version"
# The completion scripts, installed where bash-completion and zsh look, name the analyses.
grep -q "dipole:inputs" "$tmp/root/usr/share/bash-completion/completions/miran" ||
  fail "the package's bash completion does not name the dipole's inputs"
head -1 "$tmp/root/usr/share/zsh/vendor-completions/_miran" | grep -qx "#compdef miran" ||
  fail "the package's zsh completion is no #compdef file"
mkdir "$tmp/work"
keys_of "$root/tests/e2e/acceptance/wire_1_dipole_antenna.keys" "$tmp/dipole.keys"
(cd "$tmp/work" && "$tmp/root/usr/bin/miran" --headless --keys "$tmp/dipole.keys" --snap-dir snaps) ||
  fail "the packaged program ended with status $?"
has_line "$tmp/work/snaps/snap-001.txt" "Dipole input impedance=  73.1    42.4 Ω"
has_line "$tmp/work/zmatrix.dat" "1,1,73.1"
# A plot asks for the workbench's figure writers: the batch program starts it for that run.
(cd "$tmp/work" && "$tmp/root/usr/bin/miran" run dipole length_cm=15 radius_cm=0.01 --sweep freq_ghz=0.9:1.1:0.1 \
  --plot smith.png >rows.csv) || fail "the packaged program's plot ended with status $?"
[ "$(head -c 4 "$tmp/work/smith.png" | tail -c 3)" = PNG ] || fail "the packaged program's plot is no PNG"
[ "$(wc -l <"$tmp/work/rows.csv")" = 4 ] || fail "the packaged program's plot run lost its rows"

# 3. The desktop entry, the man page and the copyright file.
copyright="$tmp/root/usr/share/doc/miran/copyright"
[ -e "$copyright" ] || fail "the package holds no usr/share/doc/miran/copyright"
has_line "$copyright" "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
# The program's own paragraph and the MIT text; the font's paragraph with its notice.
grep -Pzq 'Files: \*\nCopyright: 2027 The MIRAN developers\nLicense: MIT\n' "$copyright" ||
  fail "the copyright file does not give the program as MIT, 2027 The MIRAN developers"
grep -Pzq '\nLicense: MIT\n Permission is hereby granted, free of charge' "$copyright" ||
  fail "the copyright file lacks the MIT text"
grep -Pzq 'Files: data/HELVB.FON\n' "$copyright" || fail "the copyright file lacks the font's paragraph"
has_line "$copyright" " Digital Equipment Corporation make no representations about the"
[ -e "$tmp/root/usr/share/miran/HELVB.FON.LICENSE" ] || fail "the package lost the font's own licence"
# Every paragraph is fields (Name: value) and their continuation lines (a blank first).
bad=$(grep -vnE '^$|^[A-Z][A-Za-z-]*: |^ ' "$copyright" || true)
[ -z "$bad" ] || fail "the copyright file has lines of no field: $bad"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate --no-hints "$tmp/root/usr/share/applications/miran.desktop" ||
    fail "the desktop entry does not validate"
fi
if command -v groff >/dev/null; then
  man_warnings=$(zcat "$tmp/root/usr/share/man/man1/miran.1.gz" | groff -man -ww -z -Tutf8 2>&1)
  [ -z "$man_warnings" ] || fail "the man page: $man_warnings"
fi
# 4. The Python module, when the build has it: installed below the prefix and as its own
#    package, imported by Debian's interpreter from outside the source tree.
python_dir=$(sed -n 's/^MIRAN_PYTHON_INSTALL_DIR:STRING=//p' "$build/CMakeCache.txt")
if [ -n "$python_dir" ]; then
  dipole='import miran
z = miran.run("dipole", freq_ghz=1, length_cm=15, radius_cm=0.01)["zin_ohm"]
assert abs(z - (73.13 + 42.41j)) < 0.01, z
s = miran.sweep("dipole", freq_ghz=[0.9, 1.0, 1.1], length_cm=15, radius_cm=0.01)
data = [l for l in miran.touchstone(s).splitlines() if not l.startswith("!")]
assert len(data) == 4 and data[0] == "# GHZ S RI R 50" and list(s["status"]) == ["ok"] * 3, data
import os, tempfile
path = os.path.join(tempfile.mkdtemp(), "d.s1p")
miran.touchstone(s, path)
assert open(path).read() == miran.touchstone(s)
print(miran.__file__)'
  where=$(cd / && PYTHONPATH="$tmp/prefix/$python_dir" /usr/bin/python3 -c "$dipole") ||
    fail "the installed Python module does not run the dipole"
  case "$where" in "$tmp/prefix/"*) ;; *) fail "imported $where, not the installed module" ;; esac
  [ -e "$tmp/prefix/$python_dir/miran/__init__.pyi" ] || fail "cmake --install did not put the type stub"
  pydeb=$(ls "$tmp"/deb/python3-miran_*.deb) || fail "cpack made no python3-miran package"
  pydepends=$(dpkg-deb -f "$pydeb" Depends)
  for dep in python3-numpy "python3 (>= " libstdc++; do
    case "$pydepends" in *"$dep"*) ;; *) fail "python3-miran's Depends lacks $dep: $pydepends" ;; esac
  done
  case "$(dpkg-deb -f "$pydeb" Suggests)" in *python3-scipy*python3-matplotlib*) ;; *)
    fail "python3-miran does not suggest what its example imports" ;; esac
  case "$depends" in *python*) fail "the workbench's package depends on Python: $depends" ;; esac
  dpkg-deb -x "$pydeb" "$tmp/pyroot"
  [ -e "$tmp/pyroot/usr/share/doc/python3-miran/copyright" ] || fail "python3-miran holds no copyright file"
  where=$(cd / && PYTHONPATH="$tmp/pyroot/usr/lib/python3/dist-packages" /usr/bin/python3 -c "$dipole") ||
    fail "the packaged Python module does not run the dipole"
  case "$where" in "$tmp/pyroot/"*) ;; *) fail "imported $where, not the packaged module" ;; esac
fi

echo "install test: passed ($(basename "$deb"); Depends: $depends)"
