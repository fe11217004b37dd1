#pragma once
// Styled strings as Rich Text Format: the text the clipboard carries as
// "text/rtf" and `bxdb rtf` reads and writes.
//
// The reader takes the part of the format that a styled string can hold and
// ignores the rest (styled_string_rtf.cpp lists exactly what it reads). The
// writer writes a small document of the program's own:
//
//   {\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fnil Times New Roman;}}
//   \plain\f0\fs20 plain \plain\f0\fs20\b bold\par
//   }
//
// one `\plain\fN\fsN` and the run's flags per run, bytes above 0x7F (and
// control bytes other than tab, LF and CR) as \'hh, `\ { }` escaped, and a
// closing \par that the reader drops again.

#include <cstddef>
#include <string_view>

#include "platform/core/types.h"
#include "storage/value/styled_string.h"

// Input longer than this is refused.
inline constexpr std::size_t kMaxRtfBytes = 64u * 1024u * 1024u;
// Groups nested deeper than this are skipped whole.
inline constexpr int kMaxRtfGroupDepth = 1000;

enum class RtfReadStatus {
    kOk,        // the text read (a cut document gives what was read)
    kNotRtf,    // the bytes do not begin with "{\rtf"
    kTooLarge,  // more than kMaxRtfBytes
};

// Reads RTF into out. Every run carries an explicit face (from the font
// table; "" when the font is missing or its name is longer than 31 bytes)
// and point size (1..255); neighbours of one style are merged. On an error
// out is emptied.
RtfReadStatus ReadStyledStringRtf(std::string_view rtf, CStyledString& out);

// The RTF of string; runs with an empty face or size 0 are written in
// defaultFace and defaultSize points.
CString WriteStyledStringRtf(const CStyledString& string, std::string_view defaultFace, int defaultSize);

// string with runs whose face equals defaultFace given face "" and runs of
// size defaultSize given size 0, then neighbours of one style merged and runs
// of length 0 dropped: what a reader of the RTF gives to a control whose
// default font is that face and size.
CStyledString MapDefaultFont(const CStyledString& string, std::string_view defaultFace, int defaultSize);
// string with neighbouring runs of one style merged and runs of length 0
// dropped.
CStyledString MergeSameStyleRuns(const CStyledString& string);
