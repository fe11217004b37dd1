#pragma once
// Alternate-text substitution: prepares a styled string for output by
// replacing text marked with guillemets (0xAB "<<" ... 0xBB ">>") by its entry
// in the alternate-text map (storage/value/alternate_text.h).
//
// Steps:
//   1. Every "\r" becomes "\n" (styles kept, the new characters plain).
//   2. With substitution off, or without any marker, that copy is the result.
//   3. While a 0xAB lies before the first 0xBB after the scan position: the
//      text between them is the key; its map value, or the key itself when
//      the key is empty or not in the map, replaces the markers and the key.
//      The replacement takes the style of the run that held the 0xAB. The
//      scan resumes after the inserted replacement, so a value that contains
//      its own key (or markers) is inserted once and never rescanned.
//   4. Every marker left is deleted, the runs of the other text kept.
//
// Example: with J Am Chem Soc -> J. Am. Chem. Soc in the map,
//   see <<J Am Chem Soc>> 12   becomes   see J. Am. Chem. Soc 12

#include "storage/value/alternate_text.h"
#include "storage/value/styled_string.h"

inline constexpr char kAlternateTextOpen = '\xAB';
inline constexpr char kAlternateTextClose = '\xBB';

// The string prepared for output; `enabled` is the formatter's substitution
// setting ("Enable Alternate Text Substitution").
CStyledString ApplyAlternateText(const AlternateTextMap& map, bool enabled, const CStyledString& string);
