#pragma once

#include <span>

namespace Icons {

// One Material icon as drawing steps: M (move to), L (line to), Q (quadratic curve: control point,
// then end point), Z (close). Points are x, y pairs in the unit square, y down, the glyph filling it
// as it fills its em square. The table is written at build time from the icon font.
struct Outline
{
    char16_t codepoint;
    const char *steps;
    const float *points;
};

std::span<const Outline> outlines();

} // namespace Icons
