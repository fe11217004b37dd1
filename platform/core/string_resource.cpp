/*
 * Looks up string-table texts by id and fills their markers. The id-based formatters load the
 * pattern through LoadStringResource and pass it to AfxFormatStrings, so an unknown id gives an
 * empty result rather than an error.
 */
#include "platform/core/string_resource.h"

#include "resources/string_table.h"

bool AfxLoadString(UINT id, CString& text) {
    if (auto found = resources::FindString(id)) {
        text.assign(found->data(), found->size());
        return true;
    }
    text.clear();
    return false;
}

CString LoadStringResource(UINT id) {
    CString text;
    AfxLoadString(id, text);
    return text;
}

CString AfxFormatStrings(const CString& pattern, std::initializer_list<CString> inserts) {
    CString out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char ch = pattern[i];
        // Only the one digit after '%' counts, so "%12" is insert 1 followed by "2". Inserted text
        // is not scanned again, so a path containing "%1" stays intact.
        if (ch == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const std::size_t index = static_cast<std::size_t>(pattern[i + 1] - '1');
            // A marker without an insert vanishes: "%1: %2" with only "a" gives "a: ".
            if (index < inserts.size()) out += *(inserts.begin() + index);
            ++i;
        } else {
            out += ch;
        }
    }
    return out;
}

void AfxFormatString1(CString& out, UINT id, const CString& insert1) {
    out = AfxFormatStrings(LoadStringResource(id), {insert1});
}

void AfxFormatString2(CString& out, UINT id, const CString& insert1, const CString& insert2) {
    out = AfxFormatStrings(LoadStringResource(id), {insert1, insert2});
}

CString FormatMessageId(UINT id, const CString& insert1, const CString& insert2) {
    return AfxFormatStrings(LoadStringResource(id), {insert1, insert2});
}

// Inserts are ready-made text, used in order whichever marker comes next. Once they run out,
// markers stay as written: "%s of %ld" with only "a" gives "a of %ld".
CString FormatPrintfMarkers(const CString& pattern, std::initializer_list<CString> inserts) {
    CString out;
    auto it = inserts.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && it != inserts.end()) {
            if (pattern.compare(i, 2, "%s") == 0) {
                out += *it++;
                i += 1;
                continue;
            }
            if (pattern.compare(i, 3, "%ld") == 0) {
                out += *it++;
                i += 2;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}
