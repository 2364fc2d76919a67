#!/usr/bin/env python3
"""Writes the outlines of the Material icons the client names as a C++ table.

Usage: icon_outlines.py SOURCE.ttf ICONS_HEADER OUTPUT.cpp

The glyphs are the \\uXXXX code points written in ICONS_HEADER. Each becomes a list of steps
(M move, L line, Q quadratic curve, Z close) over points in the glyph's em square scaled to 1, y down
as on screen, so the client draws its icons as paths: no font is loaded for them, and no font on the
machine can stand in for one.
"""
import re
import sys

from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont


class StepPen(BasePen):
    """Records an outline as steps; TrueType's runs of off-curve points arrive split into single quads."""

    def __init__(self, glyph_set, em):
        super().__init__(glyph_set)
        self.em = em
        self.steps = []
        self.points = []

    def _add(self, step, *points):
        self.steps.append(step)
        # font units have y up from the baseline, which is the em square's bottom edge
        for x, y in points:
            self.points += [x / self.em, (self.em - y) / self.em]

    def _moveTo(self, pt):
        self._add("M", pt)

    def _lineTo(self, pt):
        self._add("L", pt)

    def _qCurveToOne(self, pt1, pt2):
        self._add("Q", pt1, pt2)

    def _curveToOne(self, pt1, pt2, pt3):
        sys.exit("cubic curve in a TrueType outline")

    def _closePath(self):
        self.steps.append("Z")

    def _endPath(self):
        self.steps.append("Z")


def number(v):
    text = f"{v:.9g}"
    return (text if "." in text or "e" in text else text + ".0") + "f"


def main(source, header, output):
    with open(header, encoding="utf-8") as f:
        codepoints = sorted({int(cp, 16) for cp in re.findall(r"\\u([0-9a-fA-F]{4})", f.read())})
    if not codepoints:
        sys.exit(f"no \\uXXXX code points in {header}")
    font = TTFont(source)
    cmap = font.getBestCmap()
    missing = [cp for cp in codepoints if cp not in cmap]
    if missing:
        sys.exit("not in the icon font: " + ", ".join(f"U+{cp:04X}" for cp in missing))
    em = font["head"].unitsPerEm
    glyphs = font.getGlyphSet()
    arrays, rows = [], []
    for cp in codepoints:
        glyph = glyphs[cmap[cp]]
        if glyph.width != em:
            sys.exit(f"U+{cp:04X} is {glyph.width} units wide, not the em square ({em})")
        pen = StepPen(glyphs, em)
        glyph.draw(pen)
        if not pen.steps:
            sys.exit(f"U+{cp:04X} has no outline")
        arrays.append(f"constexpr float points_{cp:04x}[] = {{{', '.join(number(v) for v in pen.points)}}};")
        rows.append(f'    {{0x{cp:04x}, "{"".join(pen.steps)}", points_{cp:04x}}},')
    with open(output, "w", encoding="utf-8") as out:
        out.write(f"// Written by tools/icon_font/icon_outlines.py from {source.split('/')[-1]}; do not edit.\n")
        out.write('#include "utils/icon_outlines.h"\n\nnamespace Icons {\nnamespace {\n')
        out.write("\n".join(arrays))
        out.write("\nconstexpr Outline table[] = {\n" + "\n".join(rows) + "\n};\n} // namespace\n\n")
        out.write("std::span<const Outline> outlines() { return table; }\n\n} // namespace Icons\n")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
