/*
 * Turns the text of a date field into output. Format fetches and parses the text, then chooses
 * between printing it as typed and rebuilding it from the parsed parts. For a rebuilt date,
 * WriteDate walks the three component slots of the options and puts separators between them, while
 * WriteComponent renders a single month, day or year. Both write to the sink of the formatter they
 * are given, which also supplies the year letter.
 */
#include "formatting/date_element.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "formatting/output_sink.h"
#include "formatting/record_formatter.h"
#include "storage/db/db_record.h"

namespace {

constexpr std::array<const char*, 12> kMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                                     "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 12> kMonthAbbreviations = {"Jan.", "Feb.",  "Mar.", "Apr.", "May",  "June",
                                                             "July", "Aug.", "Sept.", "Oct.", "Nov.", "Dec."};
constexpr std::array<const char*, 5> kSeasons = {"Spring", "Summer", "Fall", "Winter", "Autumn"};

// Pads single digits only: with pad set 5 becomes "05" and 12 stays "12". Negative numbers are
// left as they are.
CString Number(int n, BOOL pad) {
    CString text = std::to_string(n);
    if (pad && n >= 0 && n < 10) text.insert(0, 1, '0');
    return text;
}

// Zero marks a part the date lacks. A year in press counts as absent too, and kDateComponentNone
// falls to the default, so an unused slot is skipped like a missing part.
bool IsPresent(int component, const CDatePart& date) {
    switch (component) {
    case kDateComponentMonth: return date.month != 0;
    case kDateComponentDay: return date.day != 0;
    case kDateComponentYear: return date.year != 0 && date.year != kYearInPress;
    default: return false;
    }
}

int ComponentValue(int component, const CDatePart& date) {
    switch (component) {
    case kDateComponentMonth: return date.month;
    case kDateComponentDay: return date.day;
    default: return date.year;
    }
}

}  // namespace

// Each decimal digit picks its own table entry, and a zero digit picks the empty string: 2024
// gives "MM", "", "XX" and "IV", so "MMXXIV".
CString FormatRomanNumeral(int n) {
    static constexpr std::array<const char*, 10> kUnits = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
    static constexpr std::array<const char*, 10> kTens = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
    static constexpr std::array<const char*, 10> kHundreds = {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"};
    if (n <= 0) return {};
    CString text;
    const int thousands = n / 1000 % 10;
    if (thousands >= 1 && thousands <= 3) {
        text.append(static_cast<std::size_t>(thousands), 'M');
    } else if (thousands > 3) {
        text += static_cast<char>('0' + thousands);
    }
    text += kHundreds[static_cast<std::size_t>(n / 100 % 10)];
    text += kTens[static_cast<std::size_t>(n / 10 % 10)];
    text += kUnits[static_cast<std::size_t>(n % 10)];
    return text;
}

CString FormatYearLetter(int yearLetter) {
    CString text;
    if (yearLetter > 0) {
        // Counting from zero keeps 26 in the first round: 25 % 26 gives 'z' with no number, while
        // 27 gives 26 % 26 = 'a' and 26 / 26 = 1.
        text += static_cast<char>('a' + (yearLetter - 1) % 26);
        if (yearLetter > 26) text += std::to_string((yearLetter - 1) / 26);
    }
    return text;
}

CString FormatYearText(int format, const CDatePart& date, BOOL pad, int yearLetter) {
    CString text;
    if (format == kYearFormatRoman) {
        text = FormatRomanNumeral(date.year);
    } else {
        // Two digits need a year from 1900 to 1999 with no era and an uncertainty below 2, since
        // higher uncertainty overwrites digits of the full year. So 1987 gives "87", and 1905
        // gives "05" with pad or "5" without.
        const bool full = format != kYearFormatTwoDigits || date.era != kEraNone || date.uncertainty >= 2 ||
                          date.year < 1900 || date.year > 1999;
        text = full ? std::to_string(date.year) : Number(date.year - 1900, pad);
        if (date.suffix >= 1 && date.suffix <= 26) text += static_cast<char>('a' + date.suffix - 1);
        if (date.uncertainty == 1) {
            text += '?';
        } else if (date.uncertainty >= 2) {
            // Never more characters than the text has.
            const std::size_t count = std::min<std::size_t>(date.uncertainty - 1u, text.size());
            text.replace(text.size() - count, count, count, '?');
        }
    }
    // Added after the question marks, which would otherwise overwrite it: 1987 with uncertainty 2
    // and year letter 1 gives "198?a". The roman form gets the letter and the era as well.
    text += FormatYearLetter(yearLetter);
    if (date.era == kEraAD) text += " A.D.";
    if (date.era == kEraBC) text += " B.C.";
    return text;
}

CDateElement::Options CDateElement::OptionsOf(const CDateFormatDlg& dialog) {
    Options o;
    o.enabled = dialog.m_bEnabled;
    o.components[0] = dialog.m_nFirstComponent;
    o.components[1] = dialog.m_nSecondComponent;
    o.components[2] = dialog.m_nThirdComponent;
    o.firstSeparator = dialog.m_strFirstSeparator;
    o.secondSeparator = dialog.m_strSecondSeparator;
    o.dayFormat = dialog.m_nDayFormat;
    o.monthFormat = dialog.m_nMonthFormat;
    o.yearFormat = dialog.m_nYearFormat;
    o.pad = dialog.m_bPadWithZeros;
    return o;
}

// Looks just at the components the style shows. With the year alone shown, a range from May 1990
// to June 1990 is redundant and prints one year; with the month shown too, the end is kept.
BOOL CDateElement::IsEndRedundant(const CDateValue& value) const {
    bool compared = false;
    for (int component : m_options.components) {
        if (component == kDateComponentNone) continue;
        const bool start = IsPresent(component, value.Start());
        const bool end = IsPresent(component, value.End());
        // A component both dates lack decides nothing. If no component gets compared, the result
        // is FALSE.
        if (!start && !end) continue;
        if (start != end || ComponentValue(component, value.Start()) != ComponentValue(component, value.End()))
            return FALSE;
        compared = true;
    }
    return compared ? TRUE : FALSE;
}

void CDateElement::WriteComponent(CRecordFormatter& formatter, int component, const CDatePart& date) {
    CString text;
    switch (component) {
    case kDateComponentMonth: {
        const int m = date.month;
        if (m >= 13) {
            // Month values from 13 up are seasons, 13 being Spring and 17 Autumn; the remainder
            // keeps the index inside the table, so 18 is Spring again. The month format has no
            // effect on them.
            text = kSeasons[static_cast<std::size_t>((m - 13) % 5)];
        } else if (m >= 1) {
            const std::size_t i = static_cast<std::size_t>(m - 1);
            switch (m_options.monthFormat) {
            case kMonthFormatFull: text = kMonthNames[i]; break;
            case kMonthFormatAbbreviated: text = kMonthAbbreviations[i]; break;
            // Cut from the full name, so September gives "Sep" without a period, unlike the
            // abbreviation "Sept."
            case kMonthFormatThreeLetters: text = CString(kMonthNames[i]).substr(0, 3); break;
            case kMonthFormatNumeric: text = Number(m, m_options.pad); break;
            case kMonthFormatRoman: text = FormatRomanNumeral(m); break;
            default: break;
            }
        }
        break;
    }
    case kDateComponentDay:
        if (m_options.dayFormat == kDayFormatNumeric) text = Number(date.day, m_options.pad);
        if (m_options.dayFormat == kDayFormatRoman) text = FormatRomanNumeral(date.day);
        break;
    case kDateComponentYear:
        text = FormatYearText(m_options.yearFormat, date, m_options.pad, formatter.m_nYearLetter);
        break;
    default: break;
    }
    if (!text.empty()) formatter.GetSink().Append(CStyledString(text), &m_style);
}

void CDateElement::WriteDate(CRecordFormatter& formatter, const CDatePart& date) {
    bool written = false;
    for (std::size_t slot = 0; slot < 3; ++slot) {
        const int component = m_options.components[slot];
        if (!IsPresent(component, date)) continue;
        // The separator belongs to the slot about to be written, not to the number of parts so
        // far. With month, day, year and separators " " and ", ", a date without a day prints
        // "May, 1990". If the first part is missing, the next one starts without a separator.
        if (written) formatter.GetSink().Append(slot == 1 ? m_options.firstSeparator : m_options.secondSeparator, &m_style);
        WriteComponent(formatter, component, date);
        written = true;
    }
}

void CDateElement::Format(CRecordFormatter& formatter, const DBRecord& record) {
    const CStyledString text = FieldText(formatter, record);
    // Leaving here keeps the pending texts and m_bFirstFieldPending untouched for a later field.
    if (text.IsEmpty()) return;
    formatter.WritePendingTexts();
    CDateValue value(false);
    value.Parse(text.GetText());
    COutputSink& sink = formatter.GetSink();
    // A leading '=' asks for the text as typed, and the sign itself is cut off before printing.
    // Reading the first character relies on the empty check above.
    const bool literal = text.GetText()[0] == '=';
    WriteBefore(sink);
    if (literal || value.Start().year == 0 || !m_options.enabled) {
        sink.Append(literal ? text.Mid(1) : text, &m_style);
    } else if (value.IsRange()) {
        // Ranges are handled before the status words, so the test on the year below sees single
        // dates alone.
        WriteDate(formatter, value.Start());
        if (!IsEndRedundant(value)) {
            sink.Append(CStyledString("-"), &m_style);
            WriteDate(formatter, value.End());
        }
    } else if (static_cast<std::uint16_t>(value.Start().year) >= static_cast<std::uint16_t>(kYearUnpublished)) {
        // The test compares the years as unsigned 16-bit values, so a negative year ranks above
        // the positive ones. The typed text is printed here without passing the element's style.
        sink.Write(text);
    } else {
        WriteDate(formatter, value.Start());
    }
    WriteAfter(sink);
    // Cleared on each path that got past the empty check, whichever way the date was printed.
    formatter.m_bFirstFieldPending = FALSE;
}
