#!/usr/bin/python3
"""Writes the guide's section on where each analysis's model holds, from the limits the
analyses declare (miran run --list --format json), between its two marker lines.

    /usr/bin/python3 tools/envelope_doc.py [--miran PATH] [--guide docs/guide.md] [--check]

--check exits 1 when the guide's section differs from the declarations (a test runs it).
"""
import argparse
import json
import subprocess
import sys
from pathlib import Path

BEGIN = "<!-- envelope: written by tools/envelope_doc.py from the analyses' declarations -->"
END = "<!-- end of envelope -->"


def section(catalogue):
    lines = [BEGIN, ""]
    for a in catalogue:
        if not a.get("envelope"):
            continue
        lines.append(f"`{a['name']}`:")
        lines.append("")
        for l in a["envelope"]:
            bound = "<=" if l["bound"] == "at most" else ">="
            lines.append(f"- `{l['code']}`: {l['quantity']} {bound} {l['limit']:.4g}. {l['source']}")
        lines.append("")
    lines.append(END)
    return "\n".join(lines)


def main():
    root = Path(__file__).resolve().parents[1]
    p = argparse.ArgumentParser()
    p.add_argument("--miran", default=str(root / "build/src/shell/miran"))
    p.add_argument("--guide", default=str(root / "docs/guide.md"))
    p.add_argument("--check", action="store_true")
    args = p.parse_args()
    catalogue = json.loads(subprocess.run([args.miran, "run", "--list", "--format", "json"], check=True,
                                          capture_output=True, text=True).stdout)
    guide = Path(args.guide)
    text = guide.read_text()
    start, stop = text.find(BEGIN), text.find(END)
    if start < 0 or stop < 0:
        sys.exit(f"{guide}: no envelope markers")
    new = text[:start] + section(catalogue) + text[stop + len(END):]
    if args.check:
        if new != text:
            sys.exit(f"{guide}: the envelope section differs from the declarations; run tools/envelope_doc.py")
        return
    guide.write_text(new)


if __name__ == "__main__":
    main()
