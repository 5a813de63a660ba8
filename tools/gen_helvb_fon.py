#!/usr/bin/env python3
"""Builds data/HELVB.FON: a Windows .FON file (an NE module holding raster FNT
version 2 font resources) from the X11 75-dpi Helvetica Bold bitmap fonts that
Debian ships in xfonts-75dpi. Needs pcf2bdf.

Font order in the file (the program loads fonts 2, 3 and 4):
  1: 8 point (10 px cell)   2: 10 point (12 px)   3: 12 point (14 px)
  4: 14 point (16 px)       5: 18 point (21 px)
Usage: tools/gen_helvb_fon.py [out.fon]
"""
import gzip
import struct
import subprocess
import sys

SOURCES = [
    "/usr/share/fonts/X11/75dpi/helvB08-ISO8859-1.pcf.gz",
    "/usr/share/fonts/X11/75dpi/helvB10-ISO8859-1.pcf.gz",
    "/usr/share/fonts/X11/75dpi/helvB12-ISO8859-1.pcf.gz",
    "/usr/share/fonts/X11/75dpi/helvB14-ISO8859-1.pcf.gz",
    "/usr/share/fonts/X11/75dpi/helvB18-ISO8859-1.pcf.gz",
]
FACE = b"HelvB"
FIRST, LAST = 32, 255
COPYRIGHT = b"X11 Helvetica Bold bitmaps; see HELVB.FON.LICENSE"


def read_bdf(path):
    pcf = gzip.open(path).read() if path.endswith(".gz") else open(path, "rb").read()
    bdf = subprocess.run(["pcf2bdf"], input=pcf, capture_output=True, check=True).stdout.decode("latin-1")
    props, glyphs, cur, bitmap = {}, {}, None, None
    for line in bdf.splitlines():
        parts = line.split()
        if not parts:
            continue
        key = parts[0]
        if bitmap is not None and key != "ENDCHAR":
            bitmap.append(int(key, 16))
            continue
        if key in ("FONT_ASCENT", "FONT_DESCENT", "POINT_SIZE", "RESOLUTION_Y", "PIXEL_SIZE"):
            props[key] = int(parts[1])
        elif key == "STARTCHAR":
            cur = {}
        elif key == "ENCODING":
            cur["code"] = int(parts[1])
        elif key == "DWIDTH":
            cur["advance"] = int(parts[1])
        elif key == "BBX":
            cur["bbx"] = tuple(int(v) for v in parts[1:5])
        elif key == "BITMAP":
            bitmap = []
        elif key == "ENDCHAR":
            w = cur["bbx"][0]
            cur["rows"] = [(v >> (((w + 7) // 8) * 8 - w)) if w else 0 for v in bitmap]
            if 0 <= cur.get("code", -1) <= 255:
                glyphs[cur["code"]] = cur
            cur, bitmap = None, None
    return props, glyphs


def cell_of(glyph, ascent, height):
    """The glyph as `height` rows of pixel sets in a cell as wide as its advance."""
    w, h, xoff, yoff = glyph["bbx"]
    width = max(1, glyph["advance"], xoff + w)
    rows = [0] * height
    for j, bits in enumerate(glyph["rows"]):
        y = ascent - (yoff + h) + j
        if not 0 <= y < height:
            continue
        for i in range(w):
            if bits >> (w - 1 - i) & 1:
                x = max(0, xoff + i)
                if x < width:
                    rows[y] |= 1 << (width - 1 - x)
    return width, rows


def build_fnt(path):
    props, glyphs = read_bdf(path)
    ascent, descent = props["FONT_ASCENT"], props["FONT_DESCENT"]
    height = ascent + descent
    fallback = glyphs[ord("?")]
    cells = []
    for code in range(FIRST, LAST + 1):
        cells.append(cell_of(glyphs.get(code, fallback), ascent, height))
    cells.append(cell_of(glyphs[ord(" ")], ascent, height))  # the sentinel entry
    header_size = 118
    table_size = 4 * len(cells)
    bits_offset = header_size + table_size
    bitmaps = bytearray()
    table = bytearray()
    for width, rows in cells:
        table += struct.pack("<HH", width, bits_offset + len(bitmaps))
        strips = (width + 7) // 8
        for s in range(strips):
            shift = strips * 8 - width
            for r in rows:
                bitmaps.append(((r << shift) >> ((strips - 1 - s) * 8)) & 0xFF)
    face_offset = bits_offset + len(bitmaps)
    size = face_offset + len(FACE) + 1
    assert size < 65536
    widths = [w for w, _ in cells]
    avg = cells[ord("x") - FIRST][0]
    points = props.get("POINT_SIZE", 100) // 10
    header = struct.pack(
        "<HI60sHHHHHHHBBBHBHHBHHBBBBHIIII B".replace(" ", ""),
        0x0200, size, COPYRIGHT, 0, points, props.get("RESOLUTION_Y", 75), props.get("RESOLUTION_Y", 75),
        ascent, max(0, height - props.get("PIXEL_SIZE", height)), 0, 0, 0, 0, 700, 0, 0, height,
        0x21, avg, max(widths), FIRST, LAST, ord("?") - FIRST, 0, sum((w + 7) // 8 for w in widths) * 2 // 2,
        0, face_offset, 0, bits_offset, 0)
    assert len(header) == header_size, len(header)
    return header + bytes(table) + bytes(bitmaps) + FACE + b"\0"


def pascal(s):
    return bytes([len(s)]) + s


def build_fon(fonts):
    shift = 4
    align = 1 << shift
    ne_offset = 0x80
    mz = bytearray(ne_offset)
    mz[0:2] = b"MZ"
    struct.pack_into("<H", mz, 0x18, 0x40)
    struct.pack_into("<I", mz, 0x3C, ne_offset)
    stub = b"This is a Windows font file.\r\n$"
    mz[0x40:0x40 + len(stub)] = stub

    # Resource table with placeholders for the offsets, filled in below.
    res = bytearray(struct.pack("<H", shift))
    res += struct.pack("<HHI", 0x8007, 1, 0)
    fontdir_entry = len(res)
    res += struct.pack("<HHHHHH", 0, 0, 0x0C50, 0, 0, 0)
    res += struct.pack("<HHI", 0x8008, len(fonts), 0)
    font_entries = len(res)
    for i in range(len(fonts)):
        res += struct.pack("<HHHHHH", 0, 0, 0x1C30, 0x8001 + i, 0, 0)
    res += struct.pack("<H", 0)
    name_offset = len(res)
    res += pascal(b"FONTDIR") + b"\0"
    struct.pack_into("<H", res, fontdir_entry + 6, name_offset)

    resident = pascal(b"HELVB") + struct.pack("<H", 0) + b"\0"
    imported = b"\0"
    entry = b"\0\0"
    nonresident = pascal(b"FONTRES 100,75,75 : HelvB 8, 10, 12, 14, 18") + struct.pack("<H", 0) + b"\0"

    ne_size = 0x40
    res_off = ne_size
    resident_off = res_off + len(res)
    modref_off = resident_off + len(resident)
    imported_off = modref_off
    entry_off = imported_off + len(imported)
    nonres_abs = ne_offset + entry_off + len(entry)
    data_start = nonres_abs + len(nonresident)

    fontdir = bytearray(struct.pack("<H", len(fonts)))
    for i, f in enumerate(fonts):
        fontdir += struct.pack("<H", i + 1) + f[:113] + b"\0" + FACE + b"\0"

    blobs = [bytes(fontdir)] + fonts
    body = bytearray()
    pos = (data_start + align - 1) // align * align
    pad = pos - data_start
    places = []
    for b in blobs:
        places.append((pos + len(body), len(b)))
        body += b
        body += b"\0" * ((-len(body)) % align)
    units = lambda n: (n + align - 1) // align
    struct.pack_into("<HH", res, fontdir_entry, places[0][0] // align, units(places[0][1]))
    for i in range(len(fonts)):
        off, ln = places[i + 1]
        struct.pack_into("<HH", res, font_entries + 12 * i, off // align, units(ln))

    ne = bytearray(ne_size)
    ne[0:2] = b"NE"
    ne[2], ne[3] = 5, 10
    struct.pack_into("<HH", ne, 0x04, entry_off, len(entry))
    struct.pack_into("<H", ne, 0x0C, 0x8000)
    struct.pack_into("<H", ne, 0x20, len(nonresident))
    struct.pack_into("<HHHHH", ne, 0x22, res_off, res_off, resident_off, modref_off, imported_off)
    struct.pack_into("<I", ne, 0x2C, nonres_abs)
    struct.pack_into("<HHH", ne, 0x30, 0, shift, len(blobs))
    ne[0x36] = 2
    struct.pack_into("<H", ne, 0x3E, 0x0300)
    out = bytes(mz) + bytes(ne) + bytes(res) + resident + imported + entry + nonresident + b"\0" * pad + bytes(body)
    assert len(bytes(mz) + bytes(ne) + bytes(res) + resident + imported + entry + nonresident) == data_start
    return out


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "data/HELVB.FON"
    fonts = [build_fnt(p) for p in SOURCES]
    with open(out, "wb") as f:
        f.write(build_fon(fonts))


main()
