#pragma once
// The stored image of a list of strings: the archive form of a string array,
// used by the binary string-list settings ("Author Stop List", "Generic Stop
// List" under "Database Settings").
//
// Layout (all integers little-endian; the forms are the archive's own, see
// platform/core/archive.h):
//
// | offset | size     | meaning                                              |
// |--------|----------|------------------------------------------------------|
// | 0      | 2 (or 6) | element count: uint16; a count of 0xFFFF or more is  |
// |        |          | the uint16 0xFFFF followed by a uint32 count          |
// | ...    |          | each element in the archive's string form: a length   |
// |        |          | byte below 0xFF; else 0xFF and a uint16 length below  |
// |        |          | 0xFFFE; else 0xFF, 0xFFFF and a uint32 length; then   |
// |        |          | the Windows-1252 bytes of the text (no terminator)    |
//
// Worked example: the list {"a", "an"} is 02 00 | 01 61 | 02 61 6E.
//
// Invariants:
// 1. The image holds exactly the count's number of strings; an image that
//    ends early, or whose count or lengths run past its end, is damaged.
// 2. Bytes after the last string are ignored (a later layout may add some).
//
// FROZEN: stored profile values hold this layout.

#include <optional>
#include <vector>

#include "platform/core/types.h"

std::vector<BYTE> MakeStringListImage(const CStringArray& list);
// The list of a complete image; nothing when the image is damaged.
std::optional<CStringArray> ParseStringListImage(const std::vector<BYTE>& image);
