#pragma once
// Lengths that users type and read: kept in twips (1440 to the inch), shown
// in inches, read in inches, centimetres, points, picas or lines.
//
// Reading: an optional sign and a decimal number ("1", "0.5", ".25", "1e1"),
// then optional white space and a unit, compared without regard to case over
// its first two letters only:
//     nothing, "in" or '"'   1440 twips per unit  ("inches" counts as "in")
//     "cm"                    1440 / 2.54
//     "li", "pi"              240
//     "pt"                    20                   ("points" is not a unit)
// The twips are the number times the factor, truncated toward zero:
// "1 cm" gives 566, "12 pt" gives 240. Text without a number, another unit,
// or a length beyond the int range is unreadable. Only the first 63
// characters of a text are read. Nothing here depends on the C locale.

#include <optional>
#include <string_view>

#include "platform/core/types.h"

inline constexpr int kTwipsPerInch = 1440;

// The twips of a typed length; nothing when the text is unreadable.
std::optional<int> ParseTwips(std::string_view text);
// The length in inches with three decimals and the unit: 1440 -> "1.000 in".
CString FormatTwips(int twips);
// A number with three decimals ("%.3f"): 0.5 -> "0.500", -8 -> "-8.000".
CString FormatFixed3(double value);
