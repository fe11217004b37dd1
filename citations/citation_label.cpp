/*
 * Builds the readable text of a citation marker from the inside out. The author names give a
 * styled label, the title stands in when they give none, then the year and the record number are
 * appended, and the marker form wraps the result in braces together with the options. The
 * functions share no state; the overloads that take a record fetch its fields and pass them on.
 */
#include "citations/citation_label.h"

#include "base/string_utils.h"
#include "citations/citation_options_parser.h"
#include "formatting/author_element.h"
#include "formatting/date_element.h"
#include "storage/db/db_record.h"
#include "storage/value/date_value.h"
#include "storage/value/field_codes.h"

namespace {

// The largest year printed as a year; the years above it are status words.
constexpr int kLastPrintedYear = 32763;

// Plain text in a default run, whatever the style of the text before it.
void AppendPlain(CStyledString& label, std::string_view text) { label += CStyledString(CString(text)); }

// An empty result is the caller's signal to fall back on the title. With two or more entries the
// joining text keeps the label from being empty, even when the first last name is.
CStyledString AuthorLabel(const CStyledString& author) {
    CStyledString label;
    if (author.IsEmpty()) return label;
    CAuthorList list;
    list.Parse(author);
    const int n = list.GetSize();
    if (n == 0) return label;
    label = list.GetAt(0).m_last;
    if (n == 2) {
        // The et-al marker counts as a list entry, so one author plus the marker also gives n == 2
        // and must be told apart from two real names.
        if (list.GetAt(1).m_bEtAl) {
            AppendPlain(label, ", et al.");
        } else {
            AppendPlain(label, " & ");
            label += list.GetAt(1).m_last;
        }
    } else if (n >= 3) {
        AppendPlain(label, ", ");
        label += list.GetAt(1).m_last;
        AppendPlain(label, ", et al.");
    }
    return label;
}

}  // namespace

CStyledString MakeCitationLabel(const CStyledString& author, const CStyledString& title, const CString& date,
                                long recordNumber) {
    CStyledString label = AuthorLabel(author);
    if (label.IsEmpty()) label = title;
    if (!date.empty()) {
        // The upper bound keeps status years out: "In Press" has year 32767, fails the test and is
        // printed as typed. A date range is labelled by its start alone.
        const CDateValue value(date);
        const int year = value.Start().year;
        const CString yearText = year >= 1 && year <= kLastPrintedYear ? FormatYearText(0, value.Start(), FALSE, 0)
                                                                       : date;
        if (label.IsEmpty()) {
            label = CStyledString(yearText);
        } else {
            AppendPlain(label, " ");
            AppendPlain(label, yearText);
        }
    }
    // The "#" lets the citation search read the digits as a record number without a "/id" after
    // them.
    AppendPlain(label, " #");
    AppendPlain(label, IntToString(recordNumber));
    return label;
}

CStyledString MakeCitationLabel(const DBRecord& record) {
    return MakeCitationLabel(record.GetField(kFieldCodeAuthor), record.GetField(kFieldCodeTitle),
                             record.GetField(kFieldCodeDate).GetText(), record.GetRecordNumber());
}

CStyledString MakeCitationMarker(const DBRecord& record, const CCitationOptions& options) {
    CStyledString marker("{");
    marker += MakeCitationLabel(record);
    // No separator is needed here: each option is written with its own leading blank, and no
    // options give an empty text, as in "{Smith 1997 #12 /h}" and "{Smith 1997 #12}".
    marker += CStyledString(FormatCitationOptions(options));
    marker += CStyledString("}");
    return marker;
}
