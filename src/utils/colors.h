#pragma once

#include <QColor>

// The palette every screen names its colours from.
struct MyColors
{
    static inline const QColor black = QColor::fromRgba(0xFF080808);
    static inline const QColor white = QColor::fromRgba(0xFFF3F5F7);
    static inline const QColor grey = QColor::fromRgba(0xFF9D9996);
    static inline const QColor yellow = QColor::fromRgba(0xFFFFFB00);
    static inline const QColor red = QColor::fromRgba(0xFFFF0000);
    static inline const QColor blue = QColor::fromRgba(0xFF009DFF);
    static inline const QColor brown = QColor::fromRgba(0xFF3B0909);
};

// Theme colour of focus lines, cursors and selections.
inline const QColor kPrimaryColor = QColor::fromRgba(0xFFFF0554);
