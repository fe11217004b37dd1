/*
 * Turns records into entries: Begin makes the sink and opens the document, FormatRecord builds a
 * new element list for the record and has it print itself, and End closes the document. The list
 * comes from BuildElements, which maps the items of a parsed template to elements set up from the
 * section's option records; CCitationTemplate uses the same path for in-text citations. While an
 * entry prints, its elements share state through the formatter, such as the pending group texts
 * and the moved title. The writer must be set before Begin, and Begin must come before
 * FormatRecord, which uses the sink.
 */
#include "formatting/record_formatter.h"

#include <string>

#include "formatting/author_element.h"
#include "formatting/date_element.h"
#include "formatting/output_sink.h"
#include "formatting/output_style_doc.h"
#include "formatting/page_element.h"
#include "formatting/template_field_table.h"
#include "framework/term_grid_list_box.h"
#include "output/output_writer.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "storage/db/db_record.h"
#include "storage/db/workform.h"

namespace {

constexpr std::uint16_t kDefaultSectionNumber = 0xFFFF;

const CFieldCodeTable& StoredFieldTable() {
    static const CFieldCodeTable table = [] {
        CFieldCodeTable t;
        BuildStoredFieldTable(t);
        return t;
    }();
    return table;
}

// The style of the template's run that holds character pos (its length
// plays no part); a default run past the end.
CStyleRun RunAt(const CStyledString& text, int pos) {
    // Run lengths add up to end positions: with runs of 3 and 4 characters, position 3 fails the
    // test 3 < 3 and lands in the second run.
    const CStyleRunArray& runs = text.GetRuns();
    int end = 0;
    for (int i = 0; i < runs.GetSize(); ++i) {
        end += runs[i].length;
        if (pos < end) return runs[i];
    }
    return {};
}

template <std::size_t N>
int IndexOf(const std::array<int, N>& fields, int field) {
    // The result indexes the matching array of option records, so both must keep the same order:
    // field 11 is at 2, which picks m_titleFormat[2].
    for (std::size_t i = 0; i < N; ++i)
        if (fields[i] == field) return static_cast<int>(i);
    return -1;
}

bool IsPseudoCode(int code) {
    return code == kFieldCodeAuthor || code == kFieldCodeTitle || code == kFieldCodeDate ||
           code == kFieldCodeAuthorTitle;
}

// The field number a parsed code stands for in record's entry.
int ResolveCode(const DBRecord& record, int code) {
    if (!IsPseudoCode(code)) return code;
    int field = record.ResolveFieldCode(code);
    // The author code moves on to field 7 only when the workform lacks field 1 and has field 7.
    // Where the workform has field 1, an empty author stays there, and FormatEntry can then look
    // for a title to stand in.
    if (code == kFieldCodeAuthor && field == 1 && record.GetField(1).IsEmpty()) {
        const CWorkform& form = GetWorkformList().FindByID(record.GetWorkformID());
        if (!form.HasField(1) && form.HasField(7)) field = 7;
    }
    return field;
}

std::unique_ptr<CFieldElement> MakeAuthorElement(BYTE field, const CAuthorFormatSheet& sheet) {
    auto element = std::make_unique<CAuthorElement>(field);
    element->SetOptions(CAuthorElement::OptionsOf(sheet));
    return element;
}

std::unique_ptr<CFieldElement> MakeAuthorElement(BYTE field, const CInTextAuthorFormatSheet& sheet) {
    auto element = std::make_unique<CCitationAuthorElement>(field);
    CAuthorElement::Options options;
    CCitationAuthorElement::LaterOptions later;
    CCitationAuthorElement::OptionsOf(sheet, options, later);
    element->SetOptions(options, later);
    return element;
}

// The element for a field of a section with option records formats.
template <class Formats>
std::unique_ptr<CFieldElement> MakeFieldElement(int field, const Formats& formats) {
    if (const int t = IndexOf(kTitleFormatFields, field); t >= 0)
        return std::make_unique<CTitleElement>(static_cast<BYTE>(field),
                                               formats.m_titleFormat[static_cast<std::size_t>(t)].m_nTitleCase);
    if (field == kJournalFormatField) return std::make_unique<CJournalElement>(formats.m_journalFormat.m_nTitleCase);
    if (field == kKeywordFormatField)
        return std::make_unique<CKeywordElement>(formats.m_keywordFormat.m_strSeparator);
    if (const int a = IndexOf(kAuthorFormatFields, field); a >= 0)
        return MakeAuthorElement(static_cast<BYTE>(field), formats.m_authorFormat[static_cast<std::size_t>(a)]);
    if (field == kPageNumberFormatField) {
        auto element = std::make_unique<CPageElement>();
        element->SetOptions(CPageElement::OptionsOf(formats.m_pageNumberFormat));
        return element;
    }
    if (const int d = IndexOf(kDateFormatFields, field); d >= 0) {
        auto element = std::make_unique<CDateElement>(static_cast<BYTE>(field));
        element->SetOptions(CDateElement::OptionsOf(formats.m_dateFormat[static_cast<std::size_t>(d)]));
        return element;
    }
    // Any other field prints as it is stored.
    return std::make_unique<CFieldElement>(static_cast<BYTE>(field));
}

// The elements of a parsed template. In-text lists resolve Author-Title to
// field 1 when asked and build citation numbers.
template <class Formats>
std::unique_ptr<CElementList> BuildElements(const CTemplateParse& parse, const CStyledString& text,
                                            const Formats& formats, const DBRecord& record, bool inText,
                                            bool authorTitleAsAuthor) {
    auto list = std::make_unique<CElementList>();
    // Item positions are offsets into the text that was parsed, with the end exclusive, so text
    // must be the same template that parse came from.
    auto span = [&](int from, int to) { return text.Mid(from, to - from); };
    for (const CTemplateItem& item : parse.GetItems()) {
        switch (item.kind) {
        case kItemField: {
            std::unique_ptr<CFieldElement> element;
            if (inText && item.code == kFieldCodeCitationNumber) {
                element = std::make_unique<CCitationNumberElement>();
            } else {
                const int field = inText && authorTitleAsAuthor && item.code == kFieldCodeAuthorTitle
                                      ? 1
                                      : ResolveCode(record, item.code);
                element = MakeFieldElement(field, formats);
            }
            // p2 is where the text before the field ends; the character there decides the style of
            // the whole field.
            element->SetStyle(RunAt(text, item.p2));
            element->SetBefore(span(item.p1, item.p2));
            element->SetAfter(span(item.p3, item.p4));
            list->Add(std::move(element));
            break;
        }
        case kItemGroupBegin: {
            auto element = std::make_unique<CLeadingTextElement>();
            // A group opening has its text between p2 and p3; group ends and literals have theirs
            // between p1 and p2.
            element->SetText(span(item.p2, item.p3));
            list->Add(std::move(element));
            break;
        }
        case kItemGroupEnd:
        case kItemLiteral: {
            std::unique_ptr<CTextElement> element;
            if (item.kind == kItemGroupEnd) {
                element = std::make_unique<CTrailingTextElement>();
            } else {
                element = std::make_unique<CLiteralElement>();
            }
            element->SetText(span(item.p1, item.p2));
            list->Add(std::move(element));
            break;
        }
        default: break;  // separators make nothing
        }
    }
    return list;
}

CStyledString NumberString(long n) { return CStyledString(CString(std::to_string(n))); }

}  // namespace

// ---- reports ----------------------------------------------------------------

void CStyleReports::Report(UINT message, int workform) {
    // The pair is recorded before the box is shown, and the key includes the message, so one
    // workform can still raise both kinds.
    if (!m_shown.insert({message, workform}).second) return;
    const CString text =
        AfxFormatStrings(LoadStringResource(message), {GetWorkformList().GetTitleByID(static_cast<std::int16_t>(workform))});
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION, message);
}

// ---- element list -----------------------------------------------------------

CElementList::~CElementList() = default;

void CElementList::FormatEntry(CRecordFormatter& formatter, const DBRecord& record) {
    COutputSink& sink = formatter.GetSink();
    COutputWriter& writer = *formatter.GetWriter();
    CHeadingFields& heading = formatter.Heading();
    // The heading is written with indents, alignment and spacing at zero, then the page's
    // paragraph defaults return for the entry. A restart of numbering comes before the number is
    // written: with a start of 1, the first entry under the heading gets 1 and the counter goes on
    // to 2.
    if (heading.pending) {
        heading.pending = FALSE;
        writer.para.leftIndent = writer.para.rightIndent = writer.para.firstIndent = 0;
        writer.para.alignment = writer.para.lineSpacing = writer.para.spaceAfter = 0;
        sink.Append(heading.lead, nullptr);
        sink.Append(heading.term, &heading.termStyle);
        if (heading.count) {
            sink.Append(CStyledString("   "), nullptr);
            sink.Append(CStyledString("(1)"), &heading.countStyle);
        }
        if (heading.recordNumber) {
            sink.Append(CStyledString(heading.separatorChoice == 1 ? "\r" : "   "), nullptr);
            sink.Append(NumberString(record.GetRecordNumber()), &heading.recordNumberStyle);
        }
        sink.Append(heading.closing, nullptr);
        if (heading.restartNumbering) formatter.m_nEntryCounter = formatter.m_nStartNumber;
        writer.para = writer.page.para;
    }
    formatter.GetNumbering().Write(formatter, record);
    ++formatter.m_nEntryCounter;
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        CStyleElement& element = *m_elements[i];
        if (!element.IsEnabled(formatter) || element.IsEmpty(record, formatter)) continue;
        if (element.Kind() == kElementAuthor) {
            formatter.m_nMovedField = kNoFieldNumber;
            formatter.m_pMovedTitle = nullptr;
            // An empty author may print its corresponding title in its place. The search starts
            // after the author, since the elements before it have had their turn; the element
            // found is kept by pointer, valid while m_elements stays as it is.
            if (record.GetField(element.FieldNumber()).IsEmpty()) {
                const int title = CorrespondingTitleField(element.FieldNumber());
                for (std::size_t j = i + 1; j < m_elements.size(); ++j) {
                    if (m_elements[j]->Kind() != kElementTitle || m_elements[j]->FieldNumber() != title) continue;
                    formatter.m_pMovedTitle = static_cast<const CTitleElement*>(m_elements[j].get());
                    formatter.m_nMovedField = static_cast<BYTE>(title);
                    break;
                }
            }
        } else if (formatter.m_nMovedField != kNoFieldNumber && element.FieldNumber() == formatter.m_nMovedField) {
            // This title was handed to an author element, so its own place is passed over.
            // Clearing the field number limits that to one element: the same title field further
            // on is formatted as usual.
            formatter.m_nMovedField = kNoFieldNumber;
            continue;
        }
        element.Format(formatter, record);
    }
    sink.Reset();
    // The list may be destroyed right after this, as in FormatRecord, so no pointer to its
    // elements may remain.
    formatter.m_nMovedField = kNoFieldNumber;
    formatter.m_pMovedTitle = nullptr;
    // Openings of groups in which nothing printed must not reach the next entry.
    formatter.PendingTexts().clear();
}

// ---- numbering and citation punctuation -----------------------------------

void CReferenceNumbering::Set(int numbered, int alignment, const CStyledString& prefix, const CStyledString& suffix) {
    m_bNumbered = numbered;
    m_nAlignment = alignment;
    m_prefix = prefix;
    m_suffix = suffix;
}

void CReferenceNumbering::Write(CRecordFormatter& formatter, const DBRecord&) {
    if (formatter.m_bInTextMode || !formatter.m_bSettingsNumbered) return;
    CStyledString text;
    // With counter 3, prefix "[" and suffix "]", alignment 0 gives "[3]" and a tab, 1 puts a tab
    // on both sides, and 2 gives "[3]" alone.
    if (m_nAlignment == 1) text += CStyledString("\t");
    text += m_prefix;
    text += NumberString(formatter.m_nEntryCounter);
    text += m_suffix;
    if (m_nAlignment != 2) text += CStyledString("\t");
    formatter.GetSink().Append(text, nullptr);
}

void CCitationPunctuation::Set(const CStyledString& left, const CStyledString& right, const CStyledString& separator,
                               const CStyledString& range, BYTE useRanges) {
    m_left = left;
    m_right = right;
    m_separator = separator;
    m_range = range;
    m_bUseRanges = useRanges;
}

// ---- the formatter ----------------------------------------------------------

CRecordFormatter::CRecordFormatter() = default;
// Defined here because the header only declares CAuthorList and COutputSink, while destroying the
// unique_ptr members that own them needs the complete types.
CRecordFormatter::~CRecordFormatter() = default;

// The sink is given the writer pointer as it is now, so SetWriter has to come first.
void CRecordFormatter::CreateSink() { m_pSink = std::make_unique<COutputSink>(m_pWriter); }

void CRecordFormatter::WritePendingTexts() {
    for (const CStyledString& text : m_pendingTexts) m_pSink->Write(text);
    m_pendingTexts.clear();
}

int CRecordFormatter::Begin(const CString& path) {
    // A repeated call changes nothing and returns TRUE; End leaves the flag set.
    if (m_bBegun) return m_bBegun;
    m_bBegun = TRUE;
    CreateSink();
    m_pWriter->para.alignment = 0;
    // path serves only to load the alternate texts, so the settings flag must be in place before
    // Begin.
    if (m_bSettingsAlternateText) {
        m_bAlternateTextOn = true;
        LoadAlternateText(path, m_alternateTexts);
    }
    m_pWriter->BeginDocument();
    m_pWriter->para = m_pWriter->page.para;
    m_pWriter->BeginBody();
    return TRUE;
}

void CRecordFormatter::FormatRecord(const DBRecord& record) {
    m_bFirstFieldPending = TRUE;
    if (m_pStyleDoc == nullptr) return;
    auto list = BuildElementList(*m_pStyleDoc, record, static_cast<std::uint16_t>(record.GetWorkformID()), &m_reports);
    // A missing section, a template that does not parse and a template without elements all lead
    // to the default section. If that too gives null the record is skipped, but an empty default
    // list still goes on to the entry number, if numbering is on, and the paragraph end.
    if (list == nullptr || list->GetSize() == 0)
        list = BuildElementList(*m_pStyleDoc, record, kDefaultSectionNumber, &m_reports);
    if (list == nullptr) return;
    m_pWriter->para.spaceAfter = 0;
    list->FormatEntry(*this, record);
    // Restored before the '\r', so that the paragraph end is written with the page's space after.
    m_pWriter->para.spaceAfter = m_pWriter->page.para.spaceAfter;
    m_pWriter->WriteChar('\r');
    if (m_pWriter->para.spaceAfter == 4) m_pWriter->WriteChar('\f');
}

void CRecordFormatter::End() {
    m_pPreviousAuthors.reset();
    m_alternateTexts.clear();
    m_pWriter->EndBody();
    m_pWriter->EndDocument();
}

void CRecordFormatter::Restart(BOOL resetCounter) {
    if (resetCounter) m_nEntryCounter = m_nStartNumber;
    m_pPreviousAuthors.reset();
    m_bFirstFieldPending = TRUE;
}

CBibliographyFormatter::CBibliographyFormatter(COutputStyleDoc* style, CDocument* journalList, int startNumber)
    : m_styleRef(style), m_journalRef(journalList) {
    // The base class keeps plain pointers; m_styleRef and m_journalRef hold the documents they
    // point to. A journal document that is not an IListDocument leaves m_pJournalList null, as if
    // none were given.
    m_pStyleDoc = style;
    m_pJournalList = journalList != nullptr ? dynamic_cast<IListDocument*>(journalList) : nullptr;
    SetStartNumber(startNumber);
}

CBibliographyFormatter::~CBibliographyFormatter() = default;

// ---- builders ---------------------------------------------------------------

std::unique_ptr<CElementList> BuildElementList(COutputStyleDoc& style, const DBRecord& record, std::uint16_t workform,
                                               CStyleReports* reports) {
    if (!style.HasSection(workform)) return nullptr;
    CStyleReports once;
    CStyleReports& report = reports != nullptr ? *reports : once;
    // Gone when the function returns, so an element has to hold its own copies, as
    // CPageElement::Options does.
    COutputStyleSection section;
    // Section numbers are unsigned while workform IDs are signed: the cast turns the default
    // section's 65535 into -1.
    if (!style.LoadSection(workform, section)) report.Report(kMsgStyleSectionDamaged, static_cast<std::int16_t>(workform));
    CTemplateParse parse;
    ParseTemplate(StoredFieldTable(), section.m_template.GetText(), parse);
    if (parse.m_nError != kTemplateOK) {
        report.Report(kMsgStyleSyntaxError, static_cast<std::int16_t>(workform));
        return nullptr;
    }
    return BuildElements(parse, section.m_template, section, record, false, false);
}

CCitationTemplate::CCitationTemplate(COutputStyleDoc& style) : m_style(style) {
    // m_parse keeps offsets into the style's template, so that template must not change while this
    // object is used.
    ParseTemplate(StoredFieldTable(), style.m_inTextSection.m_template.GetText(), m_parse);
}

std::unique_ptr<CElementList> CCitationTemplate::BuildElementList(const DBRecord& record,
                                                                  BOOL authorTitleAsAuthor) const {
    const CInTextSection& section = m_style.m_inTextSection;
    return BuildElements(m_parse, section.m_template, section, record, true, authorTitleAsAuthor != FALSE);
}
