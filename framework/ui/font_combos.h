#pragma once
// Font boxes: the families of the printer and the screen, and the usual
// point sizes.

#include <cstddef>

class QComboBox;

// The longest face name a style run holds (a 32-byte field with its NUL).
inline constexpr std::size_t kStyledTextFaceMaxLength = 31;

// Empties combo and adds the font families that print as outlines (scalable
// fonts; bitmap-only families are left out), each name once.
void FillPrinterFontCombo(QComboBox& combo);
// Empties combo and adds every font family of the screen, each name once.
void FillScreenFontCombo(QComboBox& combo);
// The screen's families whose names fit a style run (at most
// kStyledTextFaceMaxLength bytes of program text): the faces styled text
// can carry.
void FillStyledTextFontCombo(QComboBox& combo);
// Empties combo and adds the 16 sizes 8, 9, 10, 11, 12, 14, 16, 18, 20, 22,
// 24, 26, 28, 36, 48, 72.
void FillFontSizeCombo(QComboBox& combo);
