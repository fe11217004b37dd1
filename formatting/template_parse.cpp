// The template parser.
//
// One pass over the text with three values: the group depth, the kind of
// the last item appended other than a separator ("none" at the start), and
// the pending start: the position just after the last separator whose
// following text no item has claimed yet.
//
// Before a new item is appended, the array's last item is closed at the
// current position i: a field's trailing text ends at i (p4), a group
// begin's opening text ends at i (p3) and a literal ends at i (p2); the
// last two also drop the pending start. Group ends and separators stay.
//
// Per character at i:
//   «   close; depth + 1; group begin {i, i + 1, i + 1}
//   »   depth 0: error 1 at i, nothing appended. Else close; depth - 1;
//       group end {pending or i, i, i + 1}; pending none
//   |   close; with a pending start, a literal {pending, i}; pending i + 1;
//       separator {i, i + 1} (the last kind unchanged)
//   else  a field code of length n at i: close; field {pending or i, i,
//       i + n, i + n}; pending none; go on at i + n. Otherwise, with no
//       pending start after nothing or a group end, a literal {i, i + 1}
//       that later closing grows; a backslash takes the next character
//       along, unless the backslash is the last character.
// At the end: an open group is error 2 at the end (the last item stays
// unclosed); otherwise a pending start gives a final literal, and the last
// item is closed at the end.

#include "formatting/template_parse.h"


#include "framework/path_mapping.h"

namespace {

constexpr char kGroupBegin = '\xAB';
constexpr char kGroupEnd = '\xBB';
constexpr char kSeparator = '|';
constexpr char kEscape = '\\';

constexpr std::array<BYTE, 5> kGenericCodes = {kFieldCodeAuthor, kFieldCodeAuthorTitle, kFieldCodeTitle,
                                               kFieldCodeCitationNumber, kFieldCodeDate};

}  // namespace

BYTE FieldCodeOfIndex(int index) {
    if (index >= kFieldIndexAuthor && index < kFieldCodeTableSize) {
        return kGenericCodes[static_cast<std::size_t>(index - kFieldIndexAuthor)];
    }
    return static_cast<BYTE>(index);
}

int IndexOfFieldCode(BYTE code) {
    if (code <= kMaxTemplateField) return code;
    for (std::size_t i = 0; i < kGenericCodes.size(); ++i) {
        if (kGenericCodes[i] == code) return kFieldIndexAuthor + static_cast<int>(i);
    }
    return -1;
}

int MatchFieldCode(const CFieldCodeTable& table, std::string_view text, BYTE& code) {
    if (text.empty() || text.front() != '<') return 0;
    std::size_t best = 0;
    for (int index = 0; index < kFieldCodeTableSize; ++index) {
        const CString& entry = table[static_cast<std::size_t>(index)];
        if (entry.empty() || entry.size() <= best || entry.size() > text.size()) continue;
        if (EqualNoCaseAscii(entry, text.substr(0, entry.size()))) {
            best = entry.size();
            code = FieldCodeOfIndex(index);
        }
    }
    return static_cast<int>(best);
}

void ParseTemplate(const CFieldCodeTable& table, std::string_view text, CTemplateParse& parse) {
    text = text.substr(0, text.find('\0'));
    const int len = static_cast<int>(text.size());
    std::vector<CTemplateItem>& items = parse.m_items;

    enum class Last { none, field, groupBegin, groupEnd, literal };
    int depth = 0;
    Last last = Last::none;
    // The pending start, or -1 for none (a plain int: GCC's optimiser
    // reports an optional<int> here as maybe used uninitialised).
    int pending = -1;

    const auto closeAt = [&](int i) {
        if (items.empty()) return;
        CTemplateItem& item = items.back();
        switch (item.kind) {
            case kItemField:
                item.p4 = i;
                break;
            case kItemGroupBegin:
                item.p3 = i;
                pending = -1;
                break;
            case kItemLiteral:
                item.p2 = i;
                pending = -1;
                break;
            default:
                break;
        }
    };
    const auto append = [&](BYTE kind, int p1, int p2, int p3 = 0, int p4 = 0, BYTE code = 0) {
        items.push_back(CTemplateItem{kind, code, p1, p2, p3, p4});
    };

    int i = 0;
    while (i < len) {
        const char ch = text[static_cast<std::size_t>(i)];
        if (ch == kGroupBegin) {
            closeAt(i);
            ++depth;
            append(kItemGroupBegin, i, i + 1, i + 1);
            last = Last::groupBegin;
        } else if (ch == kGroupEnd) {
            if (depth == 0) {
                parse.m_nError = kTemplateUnopenedGroup;
                parse.m_nErrorPos = i;
            } else {
                closeAt(i);
                --depth;
                append(kItemGroupEnd, (pending >= 0 ? pending : i), i, i + 1);
                pending = -1;
                last = Last::groupEnd;
            }
        } else if (ch == kSeparator) {
            closeAt(i);
            if (pending >= 0 && i > 0) {
                append(kItemLiteral, pending, i);
                last = Last::literal;
            }
            pending = i + 1;
            append(kItemSeparator, i, i + 1);
        } else {
            BYTE code = 0;
            const int n = MatchFieldCode(table, text.substr(static_cast<std::size_t>(i)), code);
            if (n > 0) {
                closeAt(i);
                append(kItemField, (pending >= 0 ? pending : i), i, i + n, i + n, code);
                last = Last::field;
                pending = -1;
                i += n;
                continue;
            }
            if (pending < 0 && (last == Last::none || last == Last::groupEnd)) {
                append(kItemLiteral, i, i + 1);
                last = Last::literal;
            }
            // The escaped character is taken along, but never the end.
            if (ch == kEscape && i + 1 < len) ++i;
        }
        ++i;
    }

    if (depth != 0) {
        parse.m_nError = kTemplateUnclosedGroup;
        parse.m_nErrorPos = len;
        return;
    }
    if (pending >= 0) append(kItemLiteral, pending, len);
    closeAt(len);
}
