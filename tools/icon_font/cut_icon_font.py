#!/usr/bin/env python3
"""Cuts the Material icon font down to the glyphs the client names, under a family name of its own.

Usage: cut_icon_font.py SOURCE.ttf ICONS_HEADER OUTPUT.ttf

The glyphs are the \\uXXXX code points written in ICONS_HEADER. The family is renamed so that the
toolkit can never take a system-wide copy of the Material font (same name, other glyphs) for it.
"""
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

FAMILY = "Bar Client Icons"


def main(source, header, output):
    with open(header, encoding="utf-8") as f:
        codepoints = sorted({int(cp, 16) for cp in re.findall(r"\\u([0-9a-fA-F]{4})", f.read())})
    if not codepoints:
        sys.exit(f"no \\uXXXX code points in {header}")
    font = TTFont(source)
    options = subset.Options()
    options.layout_features = []
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=codepoints)
    subsetter.subset(font)
    missing = [cp for cp in codepoints if cp not in font.getBestCmap()]
    if missing:
        sys.exit("not in the icon font: " + ", ".join(f"U+{cp:04X}" for cp in missing))
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 4, 16):
            names.setName(FAMILY, record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID == 6:
            names.setName(FAMILY.replace(" ", "") + "-Regular", 6, record.platformID, record.platEncID,
                          record.langID)
    font.save(output)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
