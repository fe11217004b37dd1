/*
 * Checks words against a caller's string list without regard to case, and edits such a list in
 * place. The functions keep no state: each works on the list it is handed, and the list chosen for
 * a name is a reference to one of the caller's two. Skipping a leading word yields an offset into
 * the text, not a copy.
 */
#include "storage/value/stop_list.h"

#include <algorithm>

#include "base/string_utils.h"
#include "platform/core/charset.h"
#include "storage/value/text_utils.h"

BOOL IsStopWord(std::string_view word, const CStringArray& list) {
    if (word.empty())
        return FALSE;
    return FindStringNoCase(word, word.size(), list) >= 0 ? TRUE : FALSE;
}

const CStringArray& StopListForName(std::string_view name, const CStringArray& authorList,
                                    const CStringArray& genericList) {
    return (!name.empty() && name.front() == '=') ? genericList : authorList;
}

std::size_t SkipLeadingStopWord(std::string_view text, const CStringArray& list) {
    TextSpan first = FindFirstWord(text, 0);
    if (first.Empty())
        return text.size();
    if (!IsStopWord(text.substr(first.start, first.Length()), list))
        return first.start;
    // Searching again from first.end drops one word at most: with "the" and "la" listed, "the la
    // Cell" gives 4, the start of "la".
    TextSpan second = FindFirstWord(text, first.end);
    return second.Empty() ? text.size() : second.start;
}

int FindStopListEntry(const CStringArray& list, std::string_view term) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (charset::CompareNoCase(list[i], term) == 0)
            return static_cast<int>(i);
    return -1;
}

int AddStopListEntry(CStringArray& list, std::string_view term) {
    if (term.size() > kStopListTermMax)
        term = term.substr(0, kStopListTermMax);
    if (term.empty())
        return -1;
    // Each erase shifts the later entries, so the search restarts until no equal entry is left.
    for (int i = FindStopListEntry(list, term); i >= 0; i = FindStopListEntry(list, term))
        list.erase(list.begin() + i);
    // Inserting before the first greater entry keeps a sorted list sorted: "La" goes between "a"
    // and "the", at index 1.
    auto at = std::find_if(list.begin(), list.end(),
                           [&](const CString& entry) { return charset::CompareNoCase(entry, term) > 0; });
    int index = static_cast<int>(at - list.begin());
    list.insert(at, CString(term));
    return index;
}

int CompareStopListOrder(std::string_view a, std::string_view b) { return charset::CompareNoCase(a, b); }

void SortStopList(CStringArray& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const CString& a, const CString& b) { return charset::CompareNoCase(a, b) < 0; });
}
