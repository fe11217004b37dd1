/*
 * Stores a list entry as three styled strings and derives the upper-case key it is kept under.
 * BuildListKey scans the text once, word by word, and asks IsStopWord only until a first word is
 * taken.
 */
#include "interchange/list_entry.h"

#include <vector>

#include "platform/core/archive.h"
#include "platform/core/charset.h"
#include "platform/core/string_resource.h"

IMPLEMENT_SERIAL(CListEntry, CObject, 1)

namespace {

constexpr UINT kStopWordsString = 5147;

// The stop words, read from their string once on first use.
const std::vector<CString>& ListStopWords() {
    static const std::vector<CString> words = [] {
        std::vector<CString> out;
        const CString all = LoadStringResource(kStopWordsString);
        std::size_t start = 0;
        // Empty lines fail the end > start test, and the last word needs no line feed: in "a\nan"
        // the second word ends at the size, 4, start becomes 5 and the loop stops.
        while (start <= all.size()) {
            std::size_t end = all.find('\n', start);
            if (end == CString::npos) end = all.size();
            if (end > start) out.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }();
    return words;
}

bool IsStopWord(std::string_view word) {
    for (const CString& stop : ListStopWords())
        if (charset::CompareNoCase(word, stop) == 0) return true;
    return false;
}

}  // namespace

CListEntry::CListEntry(const CStyledString& text1, const CStyledString& text2, const CStyledString& text3)
    : m_texts{text1, text2, text3} {}

void CListEntry::Serialize(CArchive& ar) {
    for (CStyledString& text : m_texts) {
        if (ar.IsStoring())
            WriteStyledString(ar, text);
        else
            ReadStyledString(ar, text);
    }
}

void CListEntry::Clear() {
    for (CStyledString& text : m_texts) text.Empty();
}

CString BuildListKey(const CString& text) {
    CString key;
    bool taken = false;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && key.size() <= kListKeyWordLimit) {
        while (i < n && !charset::IsAlnum(static_cast<unsigned char>(text[i]))) ++i;
        const std::size_t start = i;
        while (i < n && charset::IsAlnum(static_cast<unsigned char>(text[i]))) ++i;
        if (i == start) break;
        const std::string_view word(text.data() + start, i - start);
        // taken stays false while words are skipped, so a text of nothing but stop words gives an
        // empty key.
        if (!taken && IsStopWord(word)) continue;
        if (taken) key += ' ';
        key.append(word);
        taken = true;
        // At 252 characters another word is still let in: the space makes 253 and leaves room for
        // 2 characters of the word, giving 255, after which the loop condition fails.
        if (key.size() > kListKeyMax) key.resize(kListKeyMax);
    }
    charset::MakeUpper(key);
    return key;
}
