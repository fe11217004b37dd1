#include "storage/value/date_value.h"

#include <algorithm>
#include <array>

#include "platform/core/charset.h"

// How a date text is read
// -----------------------
// 1. The whole text equal (case ignored) to "In Press", "Forthcoming",
//    "Submitted" or "Unpublished" gives that status year and nothing else.
// 2. The first 255 characters are upper-cased and cut into alternating word
//    and separator tokens (separator characters: - . , space / _ ' `).
// 3. Each word gets a class of role bits (date_class in the header):
//        "May 1990"  -> B A          "12/5/90" -> G - F - A
//        "50 B.C."   -> A H H        "900512"  -> `
// 4. A range separator is looked for among the "-" and "/" separators.
// 5. Roles are narrowed on each side: a token whose role is definite (A, I,
//    B, D) takes its role away from the others ("12/5/90": the year 90 turns
//    G into F), then each open token becomes, in text order, the first of
//    year, month, day still missing that it can be.
// 6. Each side is read into a date part, and the value completed: seasons
//    expanded into month ranges, missing years and months shared between the
//    two ends, the last day of the end month filled in, and a range whose end
//    is before its start dropped.

namespace {

using namespace date_class;

constexpr std::size_t kMaxText = 255;
// A range with this many tokens is a full "Month D, YYYY - Month D, YYYY"
// form; the tokens around its separator are settled with the others.
constexpr std::size_t kFullRangeTokens = 11;

constexpr std::array<std::string_view, 17> kMonthNames = {
    "JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY", "AUGUST", "SEPTEMBER",
    "OCTOBER", "NOVEMBER", "DECEMBER", "SPRING", "SUMMER", "FALL", "WINTER", "AUTUMN"};
constexpr std::array<std::string_view, 12> kRomanMonths = {"I",   "II", "III", "IV", "V",  "VI",
                                                           "VII", "VIII", "IX", "X", "XI", "XII"};
constexpr std::array<std::string_view, 4> kOrdinals = {"ST", "ND", "RD", "TH"};

struct StatusWord {
    std::string_view text;
    std::int16_t year;
};
constexpr std::array<StatusWord, 4> kStatusWords = {{{"In Press", kYearInPress},
                                                     {"Forthcoming", kYearForthcoming},
                                                     {"Submitted", kYearSubmitted},
                                                     {"Unpublished", kYearUnpublished}}};

// First and last month of each season (index month - kSpring).
constexpr std::array<BYTE, 5> kSeasonFirst = {3, 6, 9, 12, 9};
constexpr std::array<BYTE, 5> kSeasonLast = {6, 9, 12, 3, 12};
// February always 28: the end of "February 1992" is the 28th.
constexpr std::array<BYTE, 12> kDaysInMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsSeparatorChar(char c) {
    switch (c) {
        case '-': case '.': case ',': case ' ': case '/': case '_': case '\'': case '`':
            return true;
        default:
            return false;
    }
}

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return c >= 'A' && c <= 'Z'; }  // the text is upper-cased
bool IsDigitOrQuery(char c) { return IsAsciiDigit(c) || c == '?'; }

bool AllLetters(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), IsAsciiLetter);
}

std::size_t LeadingDigitOrQueryCount(std::string_view s) {
    std::size_t n = 0;
    while (n < s.size() && IsDigitOrQuery(s[n])) ++n;
    return n;
}

// The number the leading digits make, stopping at the first other character;
// saturates instead of overflowing on long digit runs.
std::uint32_t LeadingNumber(std::string_view s) {
    std::uint32_t v = 0;
    for (char c : s) {
        if (!IsAsciiDigit(c)) break;
        v = std::min<std::uint32_t>(v * 10 + static_cast<std::uint32_t>(c - '0'), 1000000);
    }
    return v;
}

// The value of a run of digits and '?', each '?' counting as 0 ("9?" is 90).
std::uint32_t DigitsValue(std::string_view s) {
    std::uint32_t v = 0;
    for (char c : s) {
        const std::uint32_t d = IsAsciiDigit(c) ? static_cast<std::uint32_t>(c - '0') : 0;
        v = std::min<std::uint32_t>(v * 10 + d, 1000000);
    }
    return v;
}

bool IsSeason(BYTE month) { return month >= kSpring && month <= kAutumn; }
bool IsWordClass(BYTE c) { return (c & kSeparator) == 0; }
bool IsDefinite(BYTE c) { return c == kYear || c == kYearWithEra || c == kMonth || c == kDay; }
bool IsYearClass(BYTE c) { return c == kYear || c == kYearWithEra; }

// The class of a year token by its ending: a letter A or B, or the era
// words AD and BC, may be an era (I); any other ending is a plain year (A).
BYTE YearClassByEnding(std::string_view token) {
    if (token.ends_with("AD") || token.ends_with("BC") || token.ends_with('A') ||
        token.ends_with('B'))
        return kYearWithEra;
    return kYear;
}

// Digits or '?' followed by nothing, by one letter, or by AD or BC: the
// shapes a year token may have.
bool IsYearShape(std::string_view s, std::size_t maxDigits) {
    const std::size_t lead = LeadingDigitOrQueryCount(s);
    if (lead == 0 || lead > maxDigits) return false;
    const std::string_view rest = s.substr(lead);
    return rest.empty() || (AllLetters(rest) && (rest.size() == 1 || rest == "AD" || rest == "BC"));
}

BYTE ClassifyWord(const CDateTokens& t, std::size_t index) {
    const std::string_view w = t.tokens[index];
    const std::size_t n = w.size();

    // 1. A month or season name cut to at least 3 letters.
    if (n >= 3) {
        for (std::string_view name : kMonthNames)
            if (name.starts_with(w)) return kMonth;
    }
    // 2. A roman month.
    if (n <= 4 && std::find(kRomanMonths.begin(), kRomanMonths.end(), w) != kRomanMonths.end())
        return kMonth;
    // 3. The first letter of A.D. or B.C.
    if (w == "A" || w == "B") return kEra;
    // 4. Their second letter: an era only two tokens after an era word.
    if ((w == "D" || w == "C") && index > 0) {
        if (index >= 2 && IsWordClass(t.classes[index - 2]) && (t.classes[index - 2] & kRoleEra))
            return kEra;
        return kWord;
    }
    // 5.
    if (w == "AD" || w == "BC") return kEra;
    // 6. Digits followed by letters: an ordinal day, or a year with a letter
    //    or era ending.
    const std::size_t lead = LeadingDigitOrQueryCount(w);
    if (lead > 0 && lead < n && AllLetters(w.substr(lead))) {
        if ((n == 3 || n == 4) && DigitsValue(w.substr(0, lead)) <= 31 &&
            std::any_of(kOrdinals.begin(), kOrdinals.end(),
                        [&](std::string_view o) { return w.ends_with(o); }))
            return kDay;
        if (IsYearShape(w, n)) return YearClassByEnding(w);
    }
    // 7. "CIRCA" or "C" directly before 1 to 5 year digits.
    if (w.starts_with("CIRCA") && IsYearShape(w.substr(5), 5)) return YearClassByEnding(w);
    if (w.starts_with('C') && IsYearShape(w.substr(1), 5)) return YearClassByEnding(w);
    // 8. Digits and '?' only.
    if (lead == n) {
        if (n == 6 && std::all_of(w.begin(), w.end(), IsAsciiDigit) &&
            DigitsValue(w.substr(2, 2)) <= 12 && DigitsValue(w.substr(4, 2)) < 32)
            return kYYMMDD;
        if (n >= 3 && n <= 6) return kYear;
        if (n == 2) {
            const std::uint32_t v = DigitsValue(w);
            if (v >= 32) return kYear;
            return v < 13 ? kYearMonthOrDay : kYearOrDay;
        }
        if (n == 1) return kMonthOrDay;
    }
    // 9.
    return kWord;
}

BYTE ClassifySeparator(std::string_view s) {
    if (s == "-" || s == "/") return kRangeSeparator;
    if (s.front() == '.' || s.front() == ' ') {
        std::size_t i = 1;
        while (i < s.size() && s[i] == ' ') ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '/')) {
            ++i;
            while (i < s.size() && s[i] == ' ') ++i;
            if (i == s.size()) return kRangeSeparator;
        }
    }
    return kSeparator;
}

// The index of the token that divides a range, or npos.
std::size_t FindRangeSeparator(const CDateTokens& t) {
    constexpr std::size_t npos = static_cast<std::size_t>(-1);
    const std::size_t n = t.tokens.size();
    std::size_t words = 0;
    bool allYears = true;
    for (std::size_t i = 0; i < n; ++i) {
        if (!IsWordClass(t.classes[i])) continue;
        ++words;
        if (!IsYearClass(t.classes[i])) allYears = false;
    }
    if (!allYears && words <= 2) return npos;

    std::array<std::size_t, 10> cand{};
    std::size_t count = 0;
    std::size_t separators = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (IsWordClass(t.classes[i])) continue;
        ++separators;
        if (i == 0 || i + 1 >= n || t.classes[i] != kRangeSeparator) continue;
        if ((t.classes[i - 1] & kRoleEra) || (t.classes[i + 1] & kRoleEra)) continue;
        if (count < cand.size()) cand[count++] = i;
    }
    const bool allAreCandidates = count == separators;
    auto text = [&](std::size_t k) -> const CString& { return t.tokens[cand[k]]; };
    switch (count) {
        case 1:
            return cand[0];
        case 2:
            if (allAreCandidates && text(0) != text(1)) return cand[0];
            return npos;
        case 3:
            if (!allAreCandidates) return npos;
            if (text(0) != text(1) && text(1) == text(2)) return cand[0];
            if (text(0) != text(1) && text(0) == text(2)) return cand[1];
            if (text(0) == text(1) && text(1) != text(2)) return cand[2];
            for (std::size_t k = 0; k < 3; ++k)
                if (IsYearClass(t.classes[cand[k] - 1])) return cand[k];
            return npos;
        case 5:
            return allAreCandidates ? cand[2] : npos;
        default:
            return npos;
    }
}

// A token that is not definite settled from a definite neighbour across the
// range separator.
BYTE SettleFrom(BYTE own, BYTE definite) {
    if (own & definite & kRoleMask)
        return static_cast<BYTE>((definite & ~kRoleEra) | (own & kRoleEra) | kWord);
    if (own & kRoleMonth) return kMonth;
    if (own & kRoleDay) return kDay;
    return own;
}

// Steps 1 and 2 of the narrowing on the tokens [begin, end); the token at
// skip (if any) is left to SettleAroundSeparator.
void ResolveRoles(std::vector<BYTE>& c, std::size_t begin, std::size_t end, std::size_t skip) {
    for (std::size_t i = begin; i < end; ++i) {
        const BYTE ci = c[i];
        if (!IsWordClass(ci) || !IsDefinite(ci)) continue;
        for (std::size_t j = begin; j < end; ++j) {
            if (j == i || !IsWordClass(c[j])) continue;
            if ((c[j] & ci & kRoleMask) && c[j] != ci)
                c[j] = static_cast<BYTE>((c[j] ^ ci) | kWord);
        }
    }
    for (std::size_t i = begin; i < end; ++i) {
        const BYTE ci = c[i];
        if (i == skip || !IsWordClass(ci) || IsDefinite(ci)) continue;
        bool hasYear = false, hasMonth = false;
        for (std::size_t j = begin; j < end; ++j) {
            hasYear = hasYear || IsYearClass(c[j]);
            hasMonth = hasMonth || c[j] == kMonth;
        }
        if (!hasYear && (ci & kRoleYear))
            c[i] = static_cast<BYTE>(kYear | (ci & kRoleEra));
        else if (!hasMonth && (ci & kRoleMonth))
            c[i] = kMonth;
        else if (ci & kRoleDay)
            c[i] = kDay;
    }
}

// Step 3 of the narrowing: the tokens on either side of the range separator
// are brought to the same role. Done after both sides have had steps 1 and
// 2, so that each side's own evidence counts first ("5 May - 7 June 1990":
// the 7 is a day because of June before May's month role reaches it).
void SettleAroundSeparator(std::vector<BYTE>& c, std::size_t sep) {
    const std::size_t before = sep - 1, after = sep + 1;
    const bool db = IsDefinite(c[before]), da = IsDefinite(c[after]);
    if (!db && da)
        c[before] = SettleFrom(c[before], c[after]);
    else if (db && !da)
        c[after] = SettleFrom(c[after], c[before]);
}

BYTE EraOfToken(std::string_view w) {
    if (w.size() == 1) {
        if (w == "A" || w == "D") return kEraAD;
        if (w == "B" || w == "C") return kEraBC;
        return kEraNone;
    }
    if (w.ends_with("AD")) return kEraAD;
    if (w.ends_with("BC")) return kEraBC;
    return kEraNone;
}

// Reads the year of a year token (A or I) into part, given its era.
void ParseYearToken(std::string_view w, CDatePart& part) {
    if (w.size() >= 6 && w.starts_with("CIRCA"))
        w.remove_prefix(5);
    else if (w.starts_with('C'))
        w.remove_prefix(1);

    // '?' digits: a last '?' on a long year questions it ("1990?"); otherwise
    // each '?' stands for one unknown digit ("199?" the 1990s, "19??" the
    // 1900s).
    const std::size_t q = w.find('?');
    unsigned uncertainty = 0;
    if (q != std::string_view::npos) {
        const bool questionsYear = q + 1 == w.size() && !(part.era == kEraNone && w.size() < 5);
        uncertainty = questionsYear ? 1 : 2;
        uncertainty += static_cast<unsigned>(std::count(w.begin() + static_cast<std::ptrdiff_t>(q) + 1, w.end(), '?'));
    }

    // The letter after the year is its suffix ("1990a"); an era ending
    // ("50BC") is not.
    BYTE suffix = 0;
    std::size_t letters = 0;
    while (letters < w.size() && IsAsciiLetter(w[w.size() - 1 - letters])) ++letters;
    const std::string_view ending = w.substr(w.size() - letters);
    if (letters > 0 && ending != "AD" && ending != "BC")
        suffix = static_cast<BYTE>(w.back() - 64);

    // Uncertainty u >= 2 scales the known digits by 10^(u-1): 2 by 10, 3 by
    // 100, 4 by 1000 (and further for longer runs of '?', which can only
    // end beyond any year).
    std::uint32_t value = LeadingNumber(w);
    for (unsigned u = 2; u <= uncertainty && value <= static_cast<std::uint32_t>(kMaxReadYear); ++u)
        value *= 10;
    if (part.era == kEraNone && value < 100) value += 1900;

    if (value > static_cast<std::uint32_t>(kMaxReadYear)) {
        // Not a year: the digits run on beyond any date.
        part.year = 0;
        part.era = kEraNone;
        return;
    }
    part.year = static_cast<std::int16_t>(value);
    part.suffix = suffix;
    part.uncertainty = static_cast<BYTE>(std::min(uncertainty, 255u));
}

BYTE ReadMonth(std::string_view w) {
    if (!w.empty() && IsDigitOrQuery(w.front())) {
        const std::uint32_t v = LeadingNumber(w);
        return v <= 12 ? static_cast<BYTE>(v) : 0;
    }
    if (w.size() >= 3) {
        for (std::size_t k = 0; k < kMonthNames.size(); ++k)
            if (kMonthNames[k].starts_with(w)) return static_cast<BYTE>(k + 1);
    }
    for (std::size_t k = 0; k < kRomanMonths.size(); ++k)
        if (kRomanMonths[k] == w) return static_cast<BYTE>(k + 1);
    return 0;
}

BYTE ReadDay(std::string_view w) {
    const std::uint32_t v = LeadingNumber(w);
    return v <= 31 ? static_cast<BYTE>(v) : 0;
}

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

std::size_t FindClass(const CDateTokens& t, std::size_t begin, std::size_t end, BYTE a, BYTE b) {
    for (std::size_t i = begin; i < end; ++i)
        if (t.classes[i] == a || t.classes[i] == b) return i;
    return kNone;
}

// Reads the tokens [begin, end) of one side (or of a single date).
CDatePart ReadSide(const CDateTokens& t, std::size_t begin, std::size_t end, bool rangeStart) {
    CDatePart part;
    const std::size_t yymmdd = FindClass(t, begin, end, kYYMMDD, kYYMMDD);
    if (yymmdd != kNone) {
        const std::string_view w = t.tokens[yymmdd];
        const std::uint32_t month = DigitsValue(w.substr(2, 2)), day = DigitsValue(w.substr(4, 2));
        if (month <= 12 && day < 32) {
            part.year = static_cast<std::int16_t>(1900 + DigitsValue(w.substr(0, 2)));
            part.month = static_cast<BYTE>(month);
            part.day = static_cast<BYTE>(day);
        }
        return part;
    }

    const std::size_t yearIndex = FindClass(t, begin, end, kYear, kYearWithEra);
    if (yearIndex != kNone) {
        // The era word is the first era token on the year itself or two
        // tokens either side of it ("50 B.C.", "AD 50", "A.D. 50").
        for (std::size_t i = begin; i < end; ++i) {
            if (t.classes[i] != kEra && t.classes[i] != kYearWithEra) continue;
            if (i == yearIndex || i + 2 == yearIndex || i == yearIndex + 2) {
                part.era = EraOfToken(t.tokens[i]);
                break;
            }
        }
        ParseYearToken(t.tokens[yearIndex], part);
    }
    const std::size_t monthIndex = FindClass(t, begin, end, kMonth, kMonth);
    if (monthIndex != kNone) part.month = ReadMonth(t.tokens[monthIndex]);
    std::size_t dayIndex = FindClass(t, begin, end, kDay, kDay);
    if (dayIndex == kNone && rangeStart && part.month != 0 && yearIndex == kNone)
        dayIndex = FindClass(t, begin, end, kYearOrDay, kYearOrDay);
    if (dayIndex != kNone) part.day = ReadDay(t.tokens[dayIndex]);
    return part;
}

// Comparison of the end of a range with its start: years as unsigned
// 16-bit numbers, then the year's letter (so "1990b-1990a" is no range and
// every range kept runs forward in the sort order), then months, then days.
bool EndBeforeStart(const CDatePart& start, const CDatePart& end) {
    const auto ys = static_cast<std::uint16_t>(start.year), ye = static_cast<std::uint16_t>(end.year);
    if (ye != ys) return ye < ys;
    if (end.suffix != start.suffix) return end.suffix < start.suffix;
    if (end.month != start.month) return end.month < start.month;
    return end.day < start.day;
}

// A side without a year takes the other side's year with its letter and era
// ("May-June 50 B.C." is B.C. at both ends).
void TakeYear(CDatePart& to, const CDatePart& from) {
    to.year = from.year;
    to.suffix = from.suffix;
    to.era = from.era;
}

std::int16_t NextYear(std::int16_t year) {
    return year < kMaxReadYear + 1 ? static_cast<std::int16_t>(year + 1) : year;
}

int CompareComponents(const CDatePart& a, const CDatePart& b, bool skipZerosOfB) {
    auto cmp = [](unsigned x, unsigned y) { return x < y ? -1 : (x > y ? 1 : 0); };
    if (!(skipZerosOfB && b.year == 0)) {
        if (int r = cmp(static_cast<std::uint16_t>(a.year), static_cast<std::uint16_t>(b.year))) return r;
    }
    if (!(skipZerosOfB && b.suffix == 0)) {
        if (int r = cmp(a.suffix, b.suffix)) return r;
    }
    if (!(skipZerosOfB && b.month == 0)) {
        if (int r = cmp(a.month, b.month)) return r;
    }
    if (!(skipZerosOfB && b.day == 0)) {
        if (int r = cmp(a.day, b.day)) return r;
    }
    return 0;
}

}  // namespace

int CompareDateParts(const CDatePart& a, const CDatePart& b) { return CompareComponents(a, b, false); }

int CompareDateToSearched(const CDatePart& a, const CDatePart& searched) {
    return CompareComponents(a, searched, true);
}

CDateValue::CDateValue(bool expandSeasons) : m_expandSeasons(expandSeasons ? TRUE : FALSE) {}

CDateValue::CDateValue(const char* text) : CDateValue(std::string_view(text ? text : "")) {}

CDateValue::CDateValue(const CString& text) : CDateValue(std::string_view(text)) {}

CDateValue::CDateValue(std::string_view text) : m_expandSeasons(TRUE) { Parse(text); }

void CDateValue::Clear() {
    m_start = CDatePart{};
    m_end = CDatePart{};
    m_range = FALSE;
}

void CDateValue::Parse(const char* text, std::size_t length) {
    Parse(text ? std::string_view(text, length) : std::string_view());
}

void CDateValue::SplitTokens(std::string_view text, CDateTokens& out) {
    out.tokens.clear();
    out.classes.clear();
    CString s(text.substr(0, std::min(text.size(), kMaxText)));
    charset::MakeUpper(s);
    if (s.empty()) return;
    if (IsSeparatorChar(s.front())) {
        out.tokens.push_back(std::move(s));
        return;
    }
    std::size_t i = 0;
    while (i < s.size()) {
        const bool separator = IsSeparatorChar(s[i]);
        std::size_t j = i;
        while (j < s.size() && IsSeparatorChar(s[j]) == separator) ++j;
        out.tokens.push_back(s.substr(i, j - i));
        i = j;
    }
}

void CDateValue::ClassifyTokens(CDateTokens& t) {
    t.classes.assign(t.tokens.size(), kWord);
    // Tokens alternate word, separator, word, ... from a word.
    for (std::size_t i = 0; i < t.tokens.size(); ++i)
        t.classes[i] = (i % 2 == 0) ? ClassifyWord(t, i) : ClassifySeparator(t.tokens[i]);
}

void CDateValue::Parse(std::string_view text) {
    Clear();
    if (text.empty()) return;

    for (const StatusWord& w : kStatusWords) {
        if (charset::CompareNoCase(text, w.text) == 0) {
            m_start.year = m_end.year = w.year;
            return;
        }
    }

    CDateTokens t;
    SplitTokens(text, t);
    ClassifyTokens(t);
    const std::size_t sep = FindRangeSeparator(t);
    if (sep == kNone)
        ParseSingle(t);
    else
        ParseRange(t, sep);
}

void CDateValue::ParseSingle(const CDateTokens& tokens) {
    CDateTokens t = tokens;
    ResolveRoles(t.classes, 0, t.classes.size(), kNone);
    m_start = ReadSide(t, 0, t.classes.size(), false);
    m_end = m_start;
    m_range = FALSE;

    if (IsSeason(m_start.month) && m_expandSeasons) {
        const BYTE season = m_start.month;
        m_range = TRUE;
        m_start.month = kSeasonFirst[season - kSpring];
        m_end.month = kSeasonLast[season - kSpring];
        if (season == kWinter && m_start.year != 0) m_end.year = NextYear(m_start.year);
    }
    // "1990-": open to the end of time.
    if (!t.classes.empty() && t.classes.back() == kRangeSeparator) {
        m_range = TRUE;
        m_end = CDatePart{};
        m_end.year = kYearInPress;
    }
}

void CDateValue::ParseRange(const CDateTokens& tokens, std::size_t sep) {
    CDateTokens t = tokens;
    const std::size_t n = t.classes.size();
    const bool fullForm = n == kFullRangeTokens;
    ResolveRoles(t.classes, 0, sep, fullForm ? kNone : sep - 1);
    ResolveRoles(t.classes, sep + 1, n, fullForm ? kNone : sep + 1);
    if (n < kFullRangeTokens) SettleAroundSeparator(t.classes, sep);

    m_start = ReadSide(t, 0, sep, true);
    m_end = ReadSide(t, sep + 1, n, false);
    m_range = TRUE;

    const bool season = IsSeason(m_start.month) || IsSeason(m_end.month);
    if (season) {
        bool endIsWinter = false;
        if (m_expandSeasons) {
            if (IsSeason(m_start.month)) {
                const BYTE s = m_start.month;
                m_start.month = kSeasonFirst[s - kSpring];
                if (m_end.month == 0) m_end.month = kSeasonLast[s - kSpring];
            }
            if (IsSeason(m_end.month)) {
                endIsWinter = m_end.month == kWinter;
                m_end.month = kSeasonLast[m_end.month - kSpring];
            }
        }
        if (m_start.year == 0)
            TakeYear(m_start, m_end);
        else if (m_end.year == 0)
            TakeYear(m_end, m_start);
        // A Winter end runs into March of the next year ("Fall-Winter 1990"
        // ends in March 1991). An end month of March written as such stays
        // in its year ("Winter 1990 - March 1991").
        if (endIsWinter) m_end.year = NextYear(m_end.year);
    }

    // A missing year or month is taken from the other end.
    if (m_start.year == 0) TakeYear(m_start, m_end);
    if (m_end.year == 0) TakeYear(m_end, m_start);
    if (m_start.month == 0) m_start.month = m_end.month;
    if (m_end.month == 0) m_end.month = m_start.month;
    if (!season) {
        if (m_start.day == 0) m_start.day = m_end.day;
        if (m_end.day == 0) m_end.day = m_start.day;
    }

    // "December-January 1990" runs into 1991.
    if (m_start.year == m_end.year && m_end.month < m_start.month) m_end.year = NextYear(m_start.year);

    if (!season && m_end.month >= 1 && m_end.month <= 12 && m_end.day == 0)
        m_end.day = kDaysInMonth[m_end.month - 1];

    if (EndBeforeStart(m_start, m_end)) {
        m_range = FALSE;
        m_end.year = 0;
        m_end.month = 0;
        m_end.day = 0;
    }
}

bool CDateValue::Matches(const CDateValue& other) const {
    if (!m_range && !other.m_range) return CompareDateToSearched(other.m_start, m_start) == 0;
    if (!m_range)  // other.start <= this.start <= other.end
        return CompareDateToSearched(other.m_start, m_start) <= 0 &&
               CompareDateToSearched(other.m_end, m_start) >= 0;
    if (!other.m_range)  // this.start <= other.start <= this.end
        return CompareDateToSearched(other.m_start, m_start) >= 0 &&
               CompareDateToSearched(other.m_start, m_end) <= 0;
    // Overlap: this start not after other's end, this end not before other's start.
    return CompareDateToSearched(other.m_end, m_start) >= 0 &&
           CompareDateToSearched(other.m_start, m_end) <= 0;
}

bool CDateValue::EqualsDate(const CDatePart& part) const {
    return CompareDateToSearched(m_start, part) == 0;
}

bool CDateValue::IsBefore(const CDatePart& part) const { return CompareDateToSearched(m_start, part) < 0; }

bool CDateValue::IsAfter(const CDatePart& part) const { return CompareDateToSearched(m_start, part) > 0; }

bool CDateValue::IsBeforeOrEqual(const CDatePart& part) const {
    return CompareDateToSearched(m_start, part) <= 0;
}

bool CDateValue::IsEndAfter(const CDateValue& other) const {
    return CompareDateToSearched(Last(), other.Last()) > 0;
}

bool CDateValue::IsEndAfterOrEqual(const CDateValue& other) const {
    return CompareDateToSearched(Last(), other.Last()) >= 0;
}

int CDateValue::Compare(const CDateValue& a, const CDateValue& b) {
    if (int r = CompareDateParts(a.m_start, b.m_start)) return r;
    return CompareDateParts(a.Last(), b.Last());
}
