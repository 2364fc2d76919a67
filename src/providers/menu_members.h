#pragma once

// The member of a dish record that holds its allergen marks: kept on this computer, never sent.
inline constexpr const char *kMarksKey = "alergenos";
