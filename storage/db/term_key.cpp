/*
 * Cuts the text of a field into index terms and turns each term into the key it is stored under. A
 * caller steps through a text by passing the same pos back until an extractor returns false; by
 * then pos is at the end of the text and key and display are empty. The author, keyword and
 * whole-text extractors cut the display form first and build the key from it, so characters beyond
 * that cut never reach the key. The word extractor skips this rule and its stop lists and folds
 * the start of each word directly.
 */
#include "storage/db/term_key.h"

#include "base/string_utils.h"
#include "platform/core/charset.h"
#include "storage/db/db_database.h"
#include "storage/value/text_utils.h"

namespace {

// Static, because the list getters hand out references that must outlive the call. With a null
// database the stop list is therefore empty and no first word is dropped.
const CStringArray& EmptyList() {
    static const CStringArray empty;
    return empty;
}

const CStringArray& AuthorList(DBDatabase* db) { return db != nullptr ? db->GetAuthorStopList() : EmptyList(); }
const CStringArray& GenericList(DBDatabase* db) { return db != nullptr ? db->GetGenericStopList() : EmptyList(); }

std::string_view Cut(std::string_view text, std::size_t max) { return text.substr(0, std::min(text.size(), max)); }

// CR, LF, space and '/', skipped before a '/' item and the whole text.
bool IsItemLead(char c) { return c == '\r' || c == '\n' || c == ' ' || c == '/'; }

}  // namespace

CString NormalizeTermKey(std::string_view text, const CStringArray& stopList) {
    CString key;
    std::size_t pos = 0;
    bool first = true;
    for (;;) {
        TextSpan w = FindFirstWord(text, pos);
        if (w.Empty())
            break;
        // Moved on before the stop list is tested, so that the continue below goes to the next
        // word and not to the same one again.
        pos = w.end;
        std::string_view word = text.substr(w.start, w.Length());
        // The flag falls whether or not the word matches, so just one word can be dropped: with
        // "the" in the list, "The The Band" gives "THE BAND".
        if (first) {
            first = false;
            if (FindStringNoCase(word, word.size(), stopList) >= 0)
                continue;
        }
        // A key of 252 characters still takes another word: the space makes 253 and two characters
        // of the word fit. At 253 the key is finished.
        if (key.size() > kTermKeyWordLimit)
            break;
        if (!key.empty()) {
            if (key.size() >= kTermKeyMax)
                break;
            key += ' ';
        }
        key.append(word.substr(0, kTermKeyMax - key.size()));
    }
    // Done once at the end; the stop list has by then been compared with the word as written.
    charset::MakeUpper(key);
    return key;
}

// The '=' needs no removal here, since it is not alphanumeric and so never becomes part of a word.
CString NormalizeAuthorKey(std::string_view text, const CStringArray& authorList, const CStringArray& genericList) {
    bool asWritten = !text.empty() && text[0] == '=';
    return NormalizeTermKey(text, asWritten ? genericList : authorList);
}

bool ExtractAuthorTerm(DBDatabase* database, std::string_view text, std::size_t& pos, CString& key,
                       CString& display) {
    TextSpan item = FindNextAuthorItem(text, pos);
    if (item.Empty()) {
        pos = text.size();
        key.clear();
        display.clear();
        return false;
    }
    // Taken from the item before its '=' is removed, since pos counts in the whole text and not in
    // the shortened view.
    pos = item.end;
    std::string_view raw = text.substr(item.start, item.Length());
    // A lone "=" stays as the display form; it holds no word, so its key is empty.
    bool asWritten = raw.size() > 1 && raw[0] == '=';
    if (asWritten)
        raw.remove_prefix(1);
    // The '=' goes before the cut, so a name of 255 characters written with '=' keeps all of them.
    display = CString(Cut(raw, kTermDisplayMax));
    // The display form has lost its '=', so the list is chosen from the item
    // as written: a name entered with '=' is matched against the generic
    // list, as its sort key is.
    key = NormalizeTermKey(display, asWritten ? GenericList(database) : AuthorList(database));
    return true;
}

bool ExtractKeywordTerm(DBDatabase* database, std::string_view text, std::size_t& pos, CString& key,
                        CString& display) {
    TextSpan item = FindNextSlashItem(text, pos);
    if (item.Empty()) {
        pos = text.size();
        key.clear();
        display.clear();
        return false;
    }
    pos = item.end;
    display = CString(Cut(text.substr(item.start, item.Length()), kTermDisplayMax));
    key = NormalizeTermKey(display, GenericList(database));
    return true;
}

bool ExtractWholeTextTerm(DBDatabase* database, std::string_view text, std::size_t& pos, CString& key,
                          CString& display) {
    // Only the lead is skipped; later slashes stay in the display form and merely part words in
    // the key. "/ /War/Peace" gives the display form "War/Peace" and the key "WAR PEACE".
    std::size_t start = pos;
    while (start < text.size() && IsItemLead(text[start])) ++start;
    // Set before the test, so that the call after a successful one finds nothing left and returns
    // false.
    pos = text.size();
    if (start >= text.size()) {
        key.clear();
        display.clear();
        return false;
    }
    display = CString(Cut(text.substr(start), kTermDisplayMax));
    key = NormalizeTermKey(display, GenericList(database));
    return true;
}

bool ExtractWordTerm(DBDatabase*, std::string_view text, std::size_t& pos, CString& key, CString& display) {
    display.clear();
    TextSpan w = FindFirstWord(text, pos);
    if (w.Empty()) {
        pos = text.size();
        key.clear();
        return false;
    }
    // Past the whole word, not just its keyed part, or the rest of a long word would come back as
    // a word of its own.
    pos = w.end;
    key = SortFolded(text.substr(w.start, std::min(w.Length(), kWordKeyLength)));
    return true;
}

CString CollationPrefixFold(std::string_view text) {
    CString out;
    out.reserve(text.size());
    // Read as unsigned char, because a signed char would make bytes from 0x80 up negative and they
    // would match none of the cases.
    for (unsigned char c : text) {
        // Each continue goes on with the next byte of the text, past the general rules below. Tab
        // and the line breaks become spaces here, so the control test further down sees only the
        // other controls. "O'Neil-Smith" folds to "ONEILSMITH".
        switch (c) {
        case 0x2D: case 0xAD: case 0x27: case 0x91: case 0x92: continue;  // ignorable
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: out += ' '; continue;
        case 0x93: case 0x94: out += '"'; continue;
        case 0x8C: case 0x9C: out += "OE"; continue;
        case 0xC6: case 0xE6: out += "AE"; continue;
        case 0xDF: out += "SS"; continue;
        case 0xDE: case 0xFE: out += "TH"; continue;
        default: break;
        }
        if (charset::IsAlpha(c))
            out += static_cast<char>(charset::BaseLetter(c));
        else if (c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D)
            out += '\x01';  // controls and unassigned bytes weigh alike
        else
            out += static_cast<char>(c);
    }
    return out;
}
