#pragma once
// A font as the program keeps it: face, height in device units of the screen
// (negative for a character height, as fonts are usually given), weight and
// the italic and underline flags. The window layer turns it into a QFont.
//
// In the profile a font is two values under a section the caller names:
// "Font Name" (the face) and "Font Size" (integer points, with the sign of
// the height: height -13 at 96 dpi is stored as -10).

#include <string_view>

#include "platform/core/types.h"

struct LogFont {
    CString faceName;  // at most 31 characters
    int height = 0;    // screen pixels; negative: character height
    int weight = 400;  // 400 normal, 700 bold
    bool italic = false;
    bool underline = false;

    bool operator==(const LogFont&) const = default;
};

inline constexpr std::size_t kMaxFaceNameLength = 31;
// The sizes a font of the profile may have, in points (either sign): those
// the font pages offer.
inline constexpr int kMinFontPoints = 6;
inline constexpr int kMaxFontPoints = 72;
inline constexpr int kFontWeightNormal = 400;
inline constexpr int kFontWeightBold = 700;

// height = -(points x vertical dpi / 72, to the nearest integer).
LogFont MakeLogFont(std::string_view faceName, int points, bool bold = false, bool italic = false,
                    bool underline = false);

// The font of the system's dialogs: "MS Sans Serif", 8 points.
LogFont GetDefaultGuiFont();

// Points of a font height at the screen's vertical resolution, with its sign.
int FontHeightToPoints(int height);

void WriteProfileFont(std::string_view section, const LogFont& font);
// Face and height = size x vertical dpi / 72 from the profile (weight
// normal, no italic, no underline); the default GUI font when the name is
// missing or empty, or the size is missing or, whatever its sign, outside
// kMinFontPoints..kMaxFontPoints (a hand-edited profile could otherwise give
// every list a font too small or too large to draw).
LogFont ReadProfileFont(std::string_view section);
