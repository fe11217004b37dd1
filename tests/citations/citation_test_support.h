#pragma once
// Helpers of the in-text formatter tests: formatting citations with a
// formatter class, and reading a styled string's emphasis letter by letter.

#include <string>
#include <vector>

#include "bibliography/bibliography_settings.h"
#include "citations/citation_formatter.h"
#include "storage/value/styled_string_array.h"

namespace citetest {

// The texts of one run of a formatter over citations.
template <class Formatter>
CStyledStringArray FormatWith(COutputStyleDoc& style, const CCitationSettings& settings,
                              const CCitationItemArray& citations) {
    Formatter formatter(style, settings);
    CStyledStringArray result;
    formatter.Begin();
    formatter.FormatCitations(citations, result);
    formatter.End();
    return result;
}

inline std::vector<std::string> Texts(const CStyledStringArray& result) {
    std::vector<std::string> texts;
    for (int i = 0; i < result.GetSize(); ++i) texts.push_back(result[i].GetText());
    return texts;
}

// One letter per character: '.' plain, 'B' bold, 'S' superscript, 'X' both,
// 'o' any other emphasis.
inline std::string Emphasis(const CStyledString& s) {
    std::string out;
    const CStyleRunArray& runs = s.GetRuns();
    for (int i = 0; i < runs.GetSize(); ++i) {
        const bool bold = (runs[i].flags & kStyleBold) != 0;
        const bool super = (runs[i].flags & kStyleSuperscript) != 0;
        const char c = bold && super ? 'X' : bold ? 'B' : super ? 'S' : runs[i].flags != 0 ? 'o' : '.';
        out.append(static_cast<std::size_t>(runs[i].length), c);
    }
    return out;
}

}  // namespace citetest
