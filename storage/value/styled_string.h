#pragma once
// CStyledString: text (Windows-1252 bytes) with a list of style runs.
//
// The value type of all styled text: record fields, record-set and group
// names, formatted output. Invariants:
//   1. The run lengths add up to the text length; every operation keeps the
//      sum, and ReadStyledString repairs stored strings that break it.
//   2. An empty text has no runs, except that the plain archive form and
//      ReplaceText may leave runs of length 0; consumers accept runs of
//      length 0 anywhere.
//   3. Only appending and concatenation merge neighbouring runs of the same
//      style; substrings, replacements and the reader keep runs as they are.
//
// The archive form (WriteStyledString / ReadStyledString) is described at the
// top of styled_string.cpp.

#include <string_view>

#include "platform/core/types.h"
#include "storage/value/style_run.h"

class CArchive;

class CStyledString {
public:
    CStyledString() = default;
    // The text with one default run over it (no run for "").
    CStyledString(const CString& text);  // NOLINT: implicit like the plain string
    CStyledString(const char* text);     // NOLINT
    CStyledString(std::string_view text, const CStyleRunArray& runs);

    const CString& GetText() const { return m_text; }
    const CStyleRunArray& GetRuns() const { return m_runs; }
    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }

    // The text with one default run over it (no run for "").
    void SetText(std::string_view text);
    // Text and runs as given; the caller keeps the run sum equal to the
    // text length.
    void Set(std::string_view text, const CStyleRunArray& runs);
    // The same, taking the text and the runs over.
    void Set(CString&& text, CStyleRunArray&& runs);
    void Empty();

    CStyledString& operator+=(const CStyledString& other);
    friend CStyledString operator+(CStyledString a, const CStyledString& b) { return a += b; }

    // Substrings as the plain string gives them (start clamped to 0, the
    // range clipped to the text), with the runs over the same range.
    CStyledString Mid(int start, int count) const;
    CStyledString Mid(int start) const;
    CStyledString Left(int count) const;
    CStyledString Right(int count) const;

    // Plain text takes the style of the last run (a default run when there
    // are none). Empty text does nothing.
    void AppendText(std::string_view text);
    void AppendChar(char ch);
    // One character in the last run's size and face with the given flags.
    void AppendStyledChar(char ch, std::uint16_t flags);
    // n bytes styled by run (its length is set to n); merged into the last
    // run when that has the same style. n <= 0 does nothing.
    void AppendRun(const char* bytes, int n, CStyleRun run);

    // Replaces the characters [start, end) by n bytes; the run that held
    // start takes the new text. start and end are clipped to the text. A
    // string without runs gets one default run over its new text.
    void ReplaceText(int start, int end, const char* bytes, int n);
    // Removes trailing characters that occur in set, runs included.
    void TrimRight(std::string_view set);

    // Same text and same runs (lengths and styles).
    bool operator==(const CStyledString& other) const;

private:
    CString m_text;
    CStyleRunArray m_runs;
};

// Replaces every occurrence of find by the plain text replacement (one
// default run, merged with default-styled neighbours). The scan resumes after
// each inserted replacement, so a replacement that contains find is safe. An
// empty find does nothing.
void ReplaceAllInStyledString(CStyledString& string, std::string_view find,
                              std::string_view replacement);

// The archive form of one styled string (styled_string.cpp).
void WriteStyledString(CArchive& ar, const CStyledString& string);
void ReadStyledString(CArchive& ar, CStyledString& string);
