#pragma once
// Basic types of the program's object model.
//
// Bibrex is single-threaded by design: every class in the program assumes it
// is used from the one thread that runs the event loop, and none pretends to
// be thread-safe.
//
// Text inside the program is Windows-1252 bytes held in std::string; the one
// place that converts to and from UTF-8 is platform/core/utf8.h.

#include <cstdint>
#include <string>
#include <vector>

using CString = std::string;
using CStringArray = std::vector<std::string>;

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using BOOL = int;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
