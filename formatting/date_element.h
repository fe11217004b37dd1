#pragma once
// Date fields (12, 20, 21): printed as typed, or, when the style enables
// date formatting, rebuilt from the parsed date: up to three components
// (month, day, year) in the style's order and separators, months by name,
// abbreviation, number or roman numeral, seasons, days in numbers or roman
// numerals, years in four or two digits or roman numerals, uncertain digits,
// eras, the letter typed after a year and the year letter of the formatter,
// the status words as typed, and ranges.
#include "formatting/field_format.h"
#include "formatting/style_elements.h"
#include "platform/core/types.h"
#include "storage/value/date_value.h"
#include "storage/value/styled_string.h"

// Upper-case roman numerals of n's decimal digits; the thousands digit is
// "M" to "MMM" for 1 to 3 and the digit itself for 4 to 9; 0 gives "".
CString FormatRomanNumeral(int n);

// The letter of year letter n: 1 'a' ... 26 'z', then the letters again
// followed by the number of rounds gone through (27 'a1', 52 'z1', 53 'a2');
// "" for n <= 0. In-text sort keys end in the same suffix.
CString FormatYearLetter(int yearLetter);
// The year of date in year format (0 four digits, 1 two digits for 1900 to
// 1999, 2 roman), with its letter, uncertain digits as '?', the year letter
// yearLetter (1 'a' ... 26 'z', 27 'a1', ...) and the era.
CString FormatYearText(int format, const CDatePart& date, BOOL pad, int yearLetter);

class CDateElement : public CFieldElement {
public:
    struct Options {
        int enabled = 1;
        int components[3] = {kDateComponentYear, kDateComponentNone, kDateComponentNone};
        CStyledString firstSeparator, secondSeparator;
        int dayFormat = 0;
        int monthFormat = kMonthFormatNumeric;
        int yearFormat = kYearFormatTwoDigits;
        int pad = 0;
    };

    explicit CDateElement(BYTE field) : CFieldElement(field) {}
    BYTE Kind() const override { return kElementDate; }
    void SetOptions(const Options& options) { m_options = options; }
    static Options OptionsOf(const CDateFormatDlg& dialog);
    void Format(CRecordFormatter& formatter, const DBRecord& record) override;
    // The end of a range adds nothing when every component either date
    // shows is shown by both and equal.
    BOOL IsEndRedundant(const CDateValue& value) const;

private:
    void WriteDate(CRecordFormatter& formatter, const CDatePart& date);
    void WriteComponent(CRecordFormatter& formatter, int component, const CDatePart& date);

    Options m_options;
};
