/*
 * Turns a call number into a key that can be sorted byte by byte. The folded text is cut into
 * tokens, which are tested first against the Library of Congress pattern and then against Dewey; a
 * test that succeeds stores the index of the token where the class begins. A Cursor walks on from
 * there while LCBody or DeweyBody writes field after field, padding numbers and marking absent
 * parts with zeros or a blank. The leading letter keeps the kinds apart, C before D before O, and
 * text of neither pattern goes in as folded.
 */
#include "storage/value/call_number.h"

#include <algorithm>

#include "storage/value/text_utils.h"

namespace {

// Stands for an absent decimal or cutter number and is as wide as the PadRight fields, so 76 files
// before 76.1: 00000000 against 10000000.
constexpr std::string_view kZeros = "00000000";

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
bool IsTokenChar(char c) { return IsLetter(c) || IsDigitChar(c) || c == '.'; }

std::size_t LetterRun(std::string_view s, std::size_t from) {
    std::size_t i = from;
    while (i < s.size() && IsLetter(s[i])) ++i;
    return i - from;
}

std::size_t DigitRun(std::string_view s, std::size_t from) {
    std::size_t i = from;
    while (i < s.size() && IsDigitChar(s[i])) ++i;
    return i - from;
}

// A token seen as [point] letters digits letters (cutters, letters and
// digits, letters, numbers).
struct Pieces {
    bool point = false;
    std::string_view letters;
    std::string_view digits;
    std::string_view after;  // letters after the digits (a work mark)
};

// Expects a single token; what does not fit the pattern is ignored, so 76.9 gives the digits 76
// and no more. The token .C55A gives the point, C, 55 and A.
Pieces Split(std::string_view t) {
    Pieces p;
    std::size_t i = 0;
    if (!t.empty() && t[0] == '.') {
        p.point = true;
        i = 1;
    }
    const std::size_t nl = LetterRun(t, i);
    p.letters = t.substr(i, nl);
    i += nl;
    const std::size_t nd = DigitRun(t, i);
    p.digits = t.substr(i, nd);
    i += nd;
    p.after = t.substr(i, LetterRun(t, i));
    return p;
}

// Class letters of 1 or 2 characters, or of 3 beginning with K.
bool IsLCClassLetters(std::string_view letters) {
    return (letters.size() >= 1 && letters.size() <= 2) || (letters.size() == 3 && letters[0] == 'K');
}

// Walks the tokens from the deciding index while a key body is appended.
class Cursor {
public:
    // Keeps references, so list and out have to outlive the cursor. Tokens in front of
    // decidingIndex, such as the REF of REF 330, never reach the key.
    Cursor(const CCallNumberTokenList& list, CString& out)
        : m_list(list), m_out(out), m_index(list.decidingIndex) {}

    bool Valid() const { return m_index < m_list.count; }
    std::int32_t Type() const { return Valid() ? m_list.tokens[m_index].type : kCallNumberNone; }
    bool IsLast() const { return m_index + 1 >= m_list.count; }
    // Makes no check of its own. The body functions ask IsLast first, so the index stays on a
    // token and Type and Text describe a real one.
    void Advance() { ++m_index; }
    std::int32_t PreviousType() const {
        return m_index > 0 && m_index - 1 < m_list.count ? m_list.tokens[m_index - 1].type
                                                          : kCallNumberNone;
    }

    std::string_view Text() const { return Valid() ? m_list.TokenText(m_index) : std::string_view(); }
    Pieces Parts() const { return Split(Text()); }
    // The decimal's part before its first point and the digits after it.
    std::string_view IntegerPart() const {
        const std::string_view t = Text();
        return t.substr(0, std::min(t.find('.'), t.size()));
    }
    std::string_view Fraction() const {
        const std::string_view t = Text();
        const std::size_t p = t.find('.');
        return p == std::string_view::npos ? std::string_view() : t.substr(p + 1);
    }
    // The character of the folded text just before the current token.
    char Before() const {
        if (!Valid() || m_list.tokens[m_index].first == 0) return '\0';
        return m_list.text[m_list.tokens[m_index].first - 1];
    }

    void Append(std::string_view s) { m_out += s; }
    void Append(char c) { m_out += c; }
    // Whole numbers are filled on the left so that 0076 files before 0100; decimals and cutter
    // numbers on the right, because they compare as fractions: 9 as 90000000 files after 89 as
    // 89000000. Text wider than the width is kept whole.
    void PadLeft(std::string_view s, std::size_t width) { m_out += PadLeftString(s, width, '0'); }
    void PadRight(std::string_view s, std::size_t width) { m_out += PadRightString(s, width, '0'); }
    // The folded text from the current token on.
    void AppendRest() {
        if (Valid()) m_out += std::string_view(m_list.text).substr(m_list.tokens[m_index].first);
    }

private:
    const CCallNumberTokenList& m_list;
    CString& m_out;
    std::size_t m_index;
};

// The work mark after a cutter with digits: the letters after its digits.
// Returns false when the body ends.
bool AppendWorkMark(Cursor& c) {
    // For .C55A the caller has written 55000000 and is still on that token, so the A is taken from
    // it; for a cutter without such letters a blank takes the place. The default case leaves the
    // token alone for the fields that follow.
    switch (c.Type()) {
        case kCallNumberCutter: {
            const Pieces p = c.Parts();
            if (p.after.empty())
                c.Append(' ');
            else
                c.Append(p.after);
            if (c.IsLast()) return false;
            c.Advance();
            return true;
        }
        case kCallNumberLetters:
            c.Append(c.Text());
            if (c.IsLast()) return false;
            c.Advance();
            return true;
        default:
            c.Append(' ');
            return true;
    }
}

// A cutter's letters given as letters only (SMI, or the C of a spaced
// ".C 55"): its number may follow as a token of its own. Returns false when
// the body ends; present is cleared when no number follows.
bool AppendLettersCutter(Cursor& c, bool& present) {
    // With C and 55 as two tokens, the C goes out here and the cursor is left on 55 for
    // AppendCutterNumber. Where no number follows, the zeros are written at once and present is
    // cleared, so that the caller does not write a second number.
    c.Append(c.Text());
    if (c.IsLast()) {
        c.Append(kZeros);
        return false;
    }
    c.Advance();
    if (c.Type() != kCallNumberNumber) {
        c.Append(kZeros);
        c.Append(' ');
        present = false;
    }
    return true;
}

// The number of a cutter that is present, followed by a space, and its work
// mark (the shared tail of the second Library of Congress cutter and the
// Dewey cutter). workMarkAfterBareCutter: whether a cutter without digits
// whose number follows as a token also takes a work mark.
bool AppendCutterNumber(Cursor& c, bool workMarkAfterBareCutter) {
    // Arrives with the letters already written and the cursor either on the token that held them
    // or on a separate number. The blank after the digits stands where a work mark would, which
    // files .C55 before .C55A.
    switch (c.Type()) {
        case kCallNumberNumber:
            c.PadRight(c.Text(), 8);
            c.Append(' ');
            if (c.IsLast()) return false;
            c.Advance();
            return true;
        case kCallNumberLettersDigits:
            c.PadRight(c.Parts().digits, 8);
            c.Append(' ');
            if (c.IsLast()) return false;
            c.Advance();
            return true;
        case kCallNumberCutter: {
            const Pieces p = c.Parts();
            if (!p.digits.empty()) {
                c.PadRight(p.digits, 8);
                return AppendWorkMark(c);
            }
            if (c.IsLast()) return false;
            // A bare .C has its number, if there is one, in the next token. If that is no number,
            // the zeros go in and the token stays for the year or the rest.
            c.Advance();
            if (c.Type() == kCallNumberNumber) {
                c.PadRight(c.Text(), 8);
                c.Append(' ');
                if (c.IsLast()) return false;
                c.Advance();
                return workMarkAfterBareCutter ? AppendWorkMark(c) : true;
            }
            c.Append(kZeros);
            c.Append(' ');
            return true;
        }
        default:
            c.Append(kZeros);
            c.Append(' ');
            return true;
    }
}

void LCBody(Cursor& c) {
    if (!c.Valid()) return;

    // 1. Class letters.
    switch (c.Type()) {
        case kCallNumberLettersDigits:
            c.Append(c.Parts().letters);
            break;
        case kCallNumberLetters:
            c.Append(c.Text());
            if (c.IsLast()) return;
            c.Advance();
            break;
        default:
            c.Append(' ');
    }

    // 2. Class number.
    switch (c.Type()) {
        case kCallNumberNumber:
            c.PadLeft(c.Text(), 4);
            if (c.IsLast()) return c.Append(kZeros);
            c.Advance();
            break;
        case kCallNumberDecimal:
            c.PadLeft(c.IntegerPart(), 4);  // the same token gives the decimal next
            break;
        case kCallNumberLettersDigits:
            c.PadLeft(c.Parts().digits, 4);
            if (c.IsLast()) return c.Append(kZeros);
            c.Advance();
            break;
        default:
            break;
    }

    // 3. Class decimal.
    switch (c.Type()) {
        case kCallNumberDecimal:
            if (c.PreviousType() != kCallNumberNone && c.PreviousType() != kCallNumberDecimal) {
                // Reached from QA76 and .9 as two tokens as well as from QA and 76.9, where step 2
                // left the cursor on the decimal; both give 0076 and 90000000.
                c.PadRight(c.Fraction(), 8);
                if (c.IsLast()) return;
                c.Advance();
            } else {
                c.Append(kZeros);
            }
            break;
        case kCallNumberLonePoint:
            if (c.IsLast()) return;
            c.Advance();
            if (c.Type() == kCallNumberNumber) {
                c.PadRight(c.Text(), 8);
                if (c.IsLast()) return;
                c.Advance();
            }
            break;
        default:
            c.Append(kZeros);
    }

    // 4. First cutter: one that follows the class number directly (QA76.9.C55,
    //    QA76C55); a cutter after a space counts as the second one.
    bool present = false;
    switch (c.Type()) {
        case kCallNumberLettersDigits:
        case kCallNumberLetters:
            // The point matters for QA 76.C55: the scanner takes 76. with its point as a decimal,
            // so the next token is C55 with '.' in front of it.
            present = IsDigitChar(c.Before()) || c.Before() == '.';
            break;
        case kCallNumberCutter: {
            const Pieces p = c.Parts();
            const std::string_view t = c.Text();
            // .C55 straight after the class number qualifies, and so does a bare .C. A cutter with
            // a work mark, .C55A, does not: it is left for step 7, as step 5 writes digits and no
            // work mark.
            present = IsDigitChar(c.Before()) &&
                      (IsDigitChar(t.back()) || (p.point && p.digits.empty() && p.after.empty()));
            break;
        }
        default:
            break;
    }
    if (present) {
        switch (c.Type()) {
            case kCallNumberLettersDigits:
            case kCallNumberCutter:
                c.Append(c.Parts().letters);
                break;
            default:  // letters
                c.Append(c.Text());
                // Letters alone have no number in this token, so the zeros go in here, and
                // clearing present skips step 5.
                c.Append(kZeros);
                present = false;
                if (c.IsLast()) return;
                c.Advance();
        }
    } else {
        // A blank sorts before any letter, so a class number without a first cutter files ahead of
        // the same number with one.
        c.Append(' ');
    }

    // 5. First cutter number.
    if (present) {
        switch (c.Type()) {
            case kCallNumberNumber:
                c.PadRight(c.Text(), 8);
                if (c.IsLast()) return;
                c.Advance();
                break;
            case kCallNumberLettersDigits:
            case kCallNumberCutter:
                c.PadRight(c.Parts().digits, 8);
                if (c.IsLast()) return;
                c.Advance();
                break;
            default:
                c.Append(kZeros);
        }
    }

    // 6. A lone point between the cutters.
    if (c.Type() == kCallNumberLonePoint) {
        if (c.IsLast()) return;
        c.Advance();
    }

    // 7. Second cutter.
    bool second = true;
    switch (c.Type()) {
        case kCallNumberLettersDigits:
        case kCallNumberCutter:
            c.Append(c.Parts().letters);
            break;
        case kCallNumberLetters:
            if (!AppendLettersCutter(c, second)) return;
            break;
        default:
            c.Append(' ');
            second = false;
    }

    // 8, 9. Its number and work mark.
    if (second && !AppendCutterNumber(c, true)) return;

    // 10. Year.
    if (c.Type() != kCallNumberNumber) {
        c.Append(' ');
    } else if (c.Text().size() <= 4) {
        c.PadLeft(c.Text(), 4);
        if (c.IsLast()) return;
        c.Advance();
    }

    // 11. Whatever follows, as written.
    c.AppendRest();
}

// Works like LCBody, with a class number of three digits, one cutter and no class letters: those
// of REF330 are dropped. The tokens 330.973 and S55 give 33097300000S55000000 and a final blank.
void DeweyBody(Cursor& c) {
    if (!c.Valid()) return;

    // 1. Class number.
    switch (c.Type()) {
        case kCallNumberNumber:
            c.PadLeft(c.Text(), 3);
            if (c.IsLast()) return c.Append(kZeros);
            c.Advance();
            break;
        case kCallNumberDecimal:
            c.PadLeft(c.IntegerPart(), 3);
            break;
        case kCallNumberLettersDigits:
            c.PadLeft(c.Parts().digits, 3);
            if (c.IsLast()) return c.Append(kZeros);
            c.Advance();
            break;
        default:
            break;
    }

    // 2. Decimal.
    switch (c.Type()) {
        case kCallNumberDecimal:
            c.PadRight(c.Fraction(), 8);
            if (c.IsLast()) return;
            c.Advance();
            break;
        case kCallNumberLonePoint:
            if (c.IsLast()) return;
            c.Advance();
            if (c.Type() == kCallNumberNumber) {
                c.PadRight(c.Text(), 8);
                if (c.IsLast()) return;
                c.Advance();
            }
            break;
        default:
            c.Append(kZeros);
    }

    // 3. A lone point before the cutter.
    if (c.Type() == kCallNumberLonePoint) {
        if (c.IsLast()) return;
        c.Advance();
    }

    // 4. Cutter letters.
    bool present = true;
    switch (c.Type()) {
        case kCallNumberLettersDigits:
        case kCallNumberCutter:
            c.Append(c.Parts().letters);
            break;
        case kCallNumberLetters:
            if (!AppendLettersCutter(c, present)) return;
            break;
        default:
            c.Append(' ');
            present = false;
    }

    // 5. Cutter number and work mark.
    if (present && !AppendCutterNumber(c, false)) return;

    // 6. Year.
    if (c.Type() == kCallNumberNumber) {
        // Unlike step 10 of LCBody, a blank is written for a number too long to be a year and
        // nothing for a year that is absent.
        if (c.Text().size() > 4) {
            c.Append(' ');
        } else {
            c.PadLeft(c.Text(), 4);
            if (c.IsLast()) return;
            c.Advance();
        }
    }

    // 7. Whatever follows, as written.
    c.AppendRest();
}

}  // namespace

CString PadLeftString(std::string_view text, std::size_t width, char ch) {
    CString s;
    if (text.size() < width) s.assign(width - text.size(), ch);
    s += text;
    return s;
}

CString PadRightString(std::string_view text, std::size_t width, char ch) {
    CString s(text);
    if (s.size() < width) s.append(width - s.size(), ch);
    return s;
}

// Reads one token at position and moves position past it; first and last are both inclusive. The
// text may shrink, but only from position on, so the tokens found earlier keep valid indices.
CCallNumberToken ScanCallNumberToken(CString& text, std::size_t& position) {
    CCallNumberToken token;
    token.first = position;
    std::size_t& p = position;
    const auto takeLetters = [&] {
        while (p < text.size() && IsLetter(text[p])) ++p;
    };
    const auto takeDigits = [&] {
        while (p < text.size() && IsDigitChar(text[p])) ++p;
    };
    // A run of digits in which a '/' between two digits is deleted from the
    // text (330.9/73 reads as 330.973). The digits are moved down over the
    // deleted characters and the text is shortened once, at the end of the
    // run, so a long run costs linear time.
    const auto takeDigitRun = [&] {
        // For 330.9/73 the run after the point starts at 4; the slash at 5 is passed over, 7 and 3
        // move down to 5 and 6, one character is erased and p ends at 7. A slash is dropped only
        // between a digit of this run and another digit.
        const std::size_t start = p;
        std::size_t read = p, write = p;
        while (read < text.size()) {
            if (IsDigitChar(text[read])) {
                text[write++] = text[read++];
            } else if (text[read] == '/' && write > start && read + 1 < text.size() &&
                       IsDigitChar(text[read + 1])) {
                ++read;
            } else {
                break;
            }
        }
        text.erase(write, read - write);
        p = write;
    };

    if (p >= text.size()) {
        token.last = p;
        return token;
    }
    const char c = text[p];
    if (c == '.') {
        ++p;
        if (p < text.size() && IsLetter(text[p])) {
            takeLetters();
            takeDigits();
            takeLetters();
            token.type = kCallNumberCutter;
        } else if (p < text.size() && IsDigitChar(text[p])) {
            takeDigitRun();
            token.type = kCallNumberDecimal;
        } else {
            token.type = kCallNumberLonePoint;
        }
    } else if (IsDigitChar(c)) {
        takeDigitRun();
        // The point goes with the number even when no digit follows, so 76.C55 gives 76. and C55,
        // while 76.9.C55 gives 76.9 and .C55.
        if (p < text.size() && text[p] == '.') {
            ++p;
            takeDigitRun();
            token.type = kCallNumberDecimal;
        } else {
            token.type = kCallNumberNumber;
        }
    } else if (IsLetter(c)) {
        takeLetters();
        if (p < text.size() && IsDigitChar(text[p])) {
            takeDigits();
            const std::size_t digitsEnd = p;
            takeLetters();
            token.type = p > digitsEnd ? kCallNumberCutter : kCallNumberLettersDigits;
        } else {
            token.type = kCallNumberLetters;
        }
    } else {
        ++p;
        token.type = kCallNumberNone;
    }
    // Each branch has taken at least one character, so p - 1 is not below first.
    token.last = p - 1;
    return token;
}

void TokenizeCallNumber(std::string_view text, CCallNumberTokenList& list) {
    // The tokens are positions in this folded copy, which must not change once they are found. The
    // count and the deciding index are reset, so a list can be used again.
    list.text = SortFolded(text);
    list.count = 0;
    list.decidingIndex = 0;
    std::size_t p = 0;
    while (list.count < kMaxCallNumberTokens) {
        while (p < list.text.size() && !IsTokenChar(list.text[p])) ++p;
        if (p >= list.text.size()) break;
        list.tokens[list.count++] = ScanCallNumberToken(list.text, p);
    }
}

bool IsLCCallNumber(CCallNumberTokenList& list) {
    for (std::size_t i = 0; i < list.count; ++i) {
        // Points, cutters and letters are passed over; the first number, decimal or letters with
        // digits settles the answer, and later tokens are not tried.
        const std::int32_t type = list.tokens[i].type;
        if (type == kCallNumberLonePoint || type == kCallNumberCutter || type == kCallNumberLetters)
            continue;
        const std::string_view t = list.TokenText(i);
        const bool lettersBefore = i > 0 && list.tokens[i - 1].type == kCallNumberLetters &&
                                   IsLCClassLetters(list.TokenText(i - 1));
        bool lc = false;
        std::size_t deciding = i;
        switch (type) {
            case kCallNumberNumber:  // KF 8742
                lc = lettersBefore && t.size() <= 4;
                // The class letters are the token before, and the key has to start with them. At i
                // == 0 the subtraction wraps round, but lc is false then and the value is not
                // used.
                deciding = i - 1;
                break;
            case kCallNumberDecimal:  // QA 76.9
                lc = lettersBefore && t.find('.') < 5;
                deciding = i - 1;
                break;
            case kCallNumberLettersDigits: {  // QA76
                const Pieces p = Split(t);
                lc = IsLCClassLetters(p.letters) && p.digits.size() <= 4;
                break;
            }
            default:
                break;
        }
        if (lc) list.decidingIndex = deciding;
        return lc;
    }
    return false;
}

bool IsDeweyCallNumber(CCallNumberTokenList& list) {
    for (std::size_t i = 0; i < list.count; ++i) {
        const std::string_view t = list.TokenText(i);
        bool dewey = false;
        switch (list.tokens[i].type) {
            case kCallNumberNumber:
                dewey = t.size() <= 3;
                break;
            case kCallNumberDecimal:
                dewey = t.find('.') < 4;
                break;
            case kCallNumberLettersDigits:
                dewey = Split(t).digits.size() <= 3;
                break;
            default:
                continue;
        }
        if (dewey) list.decidingIndex = i;
        return dewey;
    }
    return false;
}

void MakeLCKey(const CCallNumberTokenList& list, CString& out) {
    // Appends to out without clearing it, and starts from the decidingIndex that IsLCCallNumber
    // must have stored.
    Cursor c(list, out);
    LCBody(c);
}

void MakeDeweyKey(const CCallNumberTokenList& list, CString& out) {
    Cursor c(list, out);
    DeweyBody(c);
}

CString MakeCallNumberSortKey(std::string_view text) {
    if (text.empty()) return CString();
    CCallNumberTokenList list;
    TokenizeCallNumber(text, list);
    CString body;
    char kind = 'O';
    // This test has to come first: QA 76.9 would pass the Dewey test too, which skips the letters
    // and sees only two digits before the point.
    if (IsLCCallNumber(list)) {
        kind = 'C';
        MakeLCKey(list, body);
    } else if (IsDeweyCallNumber(list)) {
        kind = 'D';
        MakeDeweyKey(list, body);
    } else {
        body = list.text;
    }
    CString key(1, kind);
    // One byte is kept back for the letter, so the key is at most kMaxCallNumberKey long.
    key.append(body, 0, std::min(body.size(), kMaxCallNumberKey - 1));
    return key;
}
