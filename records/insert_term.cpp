/*
 * Maps a record field number to its term source, joins an inserted term to the text around it, and
 * stores the source last chosen. The settings functions and the separator lookup go through the
 * same field switch, so the fields of one group share one stored choice and one separator.
 */
#include "records/insert_term.h"

#include <algorithm>

#include "base/option_settings.h"
#include "base/settings.h"

namespace {

constexpr TermSource kAuthors{"AuthorList", "Authors", "//"};
constexpr TermSource kTitles{"TitleList", "Titles", ""};
constexpr TermSource kJournals{"JournalList", "Journals", ""};
constexpr TermSource kKeywords{"KeywordList", "Keywords", "/ "};
constexpr TermSource kGeneric{"GenericList", "Authors", ""};

}  // namespace

// The references returned point at constants with static lifetime, so callers may keep them.
const TermSource& TermSourceForField(int field) {
    switch (field) {
    case 1:
    case 7:
    case 16:
    case 30: return kAuthors;
    case 4:
    case 9:
    case 11:
    case 32: return kTitles;
    case 10: return kJournals;
    case 45: return kKeywords;
    default: return kGeneric;
    }
}

std::string_view FieldSeparator(int field) { return TermSourceForField(field).separator; }

// Only the replacement for the selection is returned, not the whole text. With "Smith, J." (9
// characters), the caret at 9 and "//", the two characters before are "J.", so "//" goes in front;
// none follow, so nothing goes after.
CStyledString ComposeInsertedTerm(std::string_view text, int selStart, int selEnd, const CStyledString& term,
                                  std::string_view separator) {
    const int size = static_cast<int>(text.size());
    selStart = std::clamp(selStart, 0, size);
    // A selection end before the start becomes an empty selection at the start, which keeps both
    // substr positions within the text.
    selEnd = std::clamp(selEnd, selStart, size);
    const int L = static_cast<int>(separator.size());
    CStyledString composed;
    if (L > 0 && selStart >= L && text.substr(static_cast<std::size_t>(selStart - L), L) != separator)
        composed += CStyledString(CString(separator));
    composed += term;
    if (L > 0 && size - selEnd >= L && text.substr(static_cast<std::size_t>(selEnd), L) != separator)
        composed += CStyledString(CString(separator));
    return composed;
}

CString GetTermSourceSetting(int field) {
    const TermSource& source = TermSourceForField(field);
    CStringSetting setting(profile::kEditRecordOptions, source.profileKey, source.defaultSource);
    return setting.Get();
}

void SetTermSourceSetting(int field, const CString& source) {
    const TermSource& s = TermSourceForField(field);
    CStringSetting setting(profile::kEditRecordOptions, s.profileKey, s.defaultSource);
    setting.Set(source);
}
