/*
 * Opens the output style, sets up the writer's page, builds the sort and walks the records in sort
 * order, formatting one per step. Opening comes first because it creates both the formatter and
 * the iterator that borrows it. After that, control runs from the job's Next through the
 * iterator's Step to the formatter and on to the writer. The writer's page setup is the shared
 * state: the layout functions fill it, and its paragraph format is what the writer returns to
 * after the centred title.
 */
#include "bibliography/bibliography_job.h"

#include <algorithm>
#include <string>

#include "bibliography/bibliography_settings.h"
#include "formatting/output_sink.h"
#include "formatting/output_style_doc.h"
#include "framework/file_document.h"
#include "framework/open_files.h"
#include "output/output_writer.h"
#include "output/text_measurer.h"
#include "platform/core/app_core.h"
#include "platform/core/file.h"
#include "storage/db/db_record.h"

// ---- the document ------------------------------------------------------------------

namespace {

constexpr UINT kJobOpenFlags = kOpenNoWindow | kOpenReadOnly;

// Null when there is no application object or it is of another class. The two openers below then
// return nullptr, which a job treats like a style or journal list that did not open.
CBibrexApp* Application() { return dynamic_cast<CBibrexApp*>(AfxGetApp()); }

}  // namespace

CDocument* IBibliographyDocument::OpenOutputStyle(const CString& path) {
    CBibrexApp* app = Application();
    return app != nullptr ? app->OpenOutputStyle(path, kJobOpenFlags) : nullptr;
}

CDocument* IBibliographyDocument::OpenJournalList(const CString& path) {
    CBibrexApp* app = Application();
    return app != nullptr ? app->OpenJournalList(path, kJobOpenFlags) : nullptr;
}

// ---- the measurer of the number column -----------------------------------------------

namespace {

ITextMeasurer* g_numberColumnMeasurer = nullptr;

}  // namespace

ITextMeasurer& NumberColumnMeasurer() {
    static CFixedTextMeasurer fixed;
    return g_numberColumnMeasurer != nullptr ? *g_numberColumnMeasurer : fixed;
}

// Only the pointer is kept, so the measurer must stay alive while installed. Passing nullptr
// brings back the fixed metrics, and passing the returned pointer restores the earlier state.
ITextMeasurer* SetNumberColumnMeasurer(ITextMeasurer* measurer) {
    ITextMeasurer* previous = g_numberColumnMeasurer;
    g_numberColumnMeasurer = measurer;
    return previous;
}

// ---- page layout ---------------------------------------------------------------------

namespace {

// The smallest multiple of 180 twips not below width.
int RoundUpToStep(int width) { return (width + 179) / 180 * 180; }

int Measure(ITextMeasurer& measurer, const CBibliographySettings& settings, const CString& text) {
    const CPageFontKey key(0, settings.m_nFontSize, settings.m_strFontName);
    return measurer.MeasureText(key, text.data(), static_cast<int>(text.size()));
}

}  // namespace

void LayoutNumberColumn(const CBibliographySettings& settings, COutputWriter& writer, int entryCount,
                        ITextMeasurer& measurer) {
    const CRefListSettings& list = settings.m_refList;
    CParaFormat& para = writer.page.para;
    const int first = list.m_nFirstIndent;
    const int hanging = list.m_nHangingIndent;
    // Without an aligned number there is no column to reserve, so nothing is measured. The first
    // line still starts at first, because leftIndent + firstIndent = hanging + (first - hanging).
    if (list.m_nAlignment == CRefListSettings::kAlignNone || !list.m_bNumbering) {
        para.leftIndent = hanging;
        para.firstIndent = first - hanging;
        para.rightIndent = 0;
        return;
    }
    // The widest number the list will print, every digit a "0".
    CString widest = std::to_string(static_cast<long long>(list.m_nStart) + entryCount - 1);
    // Only the digit count then affects the width. Starting at 1 with 120 entries, the last number
    // 120 becomes "000", so the column does not depend on which digits the last number happens to
    // have.
    std::replace_if(widest.begin(), widest.end(), [](char c) { return c >= '0' && c <= '9'; }, '0');
    const CString number = list.m_prefix.GetText() + widest + list.m_suffix.GetText();
    if (list.m_nAlignment == CRefListSettings::kAlignLeft) {
        para.tabCount = 1;
        para.tabs[0] = {first + RoundUpToStep(Measure(measurer, settings, number + "\t")), 0};
    } else {
        const int right = first + RoundUpToStep(Measure(measurer, settings, number));
        // Both widths are rounded up to 180 twips and can land on the same step: 400 and 500 both
        // give 540. The max keeps the text stop at least one step beyond the number stop, here at
        // first + 720.
        const int left = std::max(first + RoundUpToStep(Measure(measurer, settings, number + "\t")), right + 180);
        para.tabCount = 2;
        para.tabs[0] = {right, 2};
        para.tabs[1] = {left, 0};
    }
    // The last stop is where the entry text begins after the number. It already includes first, as
    // both stops are measured from there.
    const int last = para.tabs[static_cast<std::size_t>(para.tabCount - 1)].position;
    if (first > hanging) {
        para.leftIndent = hanging;
        para.firstIndent = first - hanging;
    } else {
        // Wrapped lines are indented past the number column, while the first line still starts at
        // first. With first 0, hanging 360 and last 540, leftIndent is 900 and firstIndent is
        // -900.
        para.leftIndent = hanging + last;
        para.firstIndent = first - last - hanging;
    }
    para.rightIndent = 0;
}

void ApplyPageLayout(COutputWriter& writer, const CBibliographySettings& settings, int entryCount,
                     ITextMeasurer& measurer) {
    const CPageLayoutSettings& layout = settings.m_pageLayout;
    CPageSetup& page = writer.page;
    page.leftMargin = layout.m_nLeftMargin;
    page.topMargin = layout.m_nTopMargin;
    page.rightMargin = layout.m_nRightMargin;
    page.bottomMargin = layout.m_nBottomMargin;
    page.pageNumbers = layout.m_bPageNumbers;
    page.firstPageNumber = layout.m_nFirstPageNumber;
    page.titlePage = layout.m_bTitlePage;
    page.numberPosition = layout.m_nNumberPosition;
    page.numberAlignment = layout.m_nNumberAlignment;
    page.font.SetFace(settings.m_strFontName.c_str());
    page.font.size = settings.m_nFontSize;
    page.para.lineSpacing = settings.m_refList.m_nLineSpacing;
    page.para.spaceAfter = settings.m_refList.m_nSpaceAfter;
    LayoutNumberColumn(settings, writer, entryCount, measurer);
    // This copy must follow LayoutNumberColumn, which changes only page.para. Taken earlier, it
    // would miss the indents and tab stops.
    writer.para = page.para;
}

void SetFormatterSettings(CRecordFormatter& formatter, const CBibliographySettings& settings) {
    const CRefListSettings& list = settings.m_refList;
    formatter.SetPrintedFields(settings.m_fields.GetPrintedFields());
    formatter.SetNumberingFlag(list.m_bNumbering);
    formatter.SetAlternateTextFlag(settings.m_fields.m_bAlternateText);
    formatter.GetNumbering().Set(list.m_bNumbering, list.m_nAlignment, list.m_prefix, list.m_suffix);
}

// ---- the reference-list iterator -----------------------------------------------------

CReferenceListIterator::CReferenceListIterator(IBibliographyDocument* document, DBSortIndex* sortIndex,
                                               const DBRecordSet& records, BOOL ascending, BOOL finishFormatter)
    : DBSortedRecordOperation(document, sortIndex, records, ascending),
      m_pBibDocument(document),
      m_bFinishFormatter(finishFormatter) {}

void WriteCentredTitle(CRecordFormatter& formatter, const CStyledString& title) {
    COutputWriter* writer = formatter.GetWriter();
    CParaFormat centred;
    centred.alignment = 1;
    writer->para = centred;
    // A copy takes the paragraph ends, so the caller's title is unchanged. They are written while
    // the centred format is still set, before the page's format returns.
    CStyledString text = title;
    text.AppendText("\r\r");
    formatter.GetSink().Append(text, nullptr);
    writer->para = writer->page.para;
}

void CReferenceListIterator::WriteTitle() {
    // An empty title or a missing formatter leaves the title pending, so a later call can still
    // write it once both are set.
    if (!m_bTitlePending || m_title.IsEmpty() || m_pFormatter == nullptr)
        return;
    m_bTitlePending = FALSE;
    WriteCentredTitle(*m_pFormatter, m_title);
}

void CReferenceListIterator::Begin() {
    DBSortedRecordOperation::Begin();
    // The formatter must be set before the walk begins, as it is used here without a null check.
    // Its run starts before the title because the title goes through its sink.
    m_pFormatter->Begin(m_pBibDocument->GetBibliographyPathName());
    WriteTitle();
}

void CReferenceListIterator::End() {
    // With m_bFinishFormatter FALSE the formatter's run stays open after the walk, and ending it
    // is left to the formatter's owner.
    if (m_bFinishFormatter)
        m_pFormatter->End();
    DBSortedRecordOperation::End();
}

BOOL CReferenceListIterator::ProcessRecord(DBRecord* record) {
    m_pFormatter->FormatRecord(*record);
    return TRUE;
}

// ---- the job -------------------------------------------------------------------------

CBibliographyJob::CBibliographyJob(COutputWriter* writer) : m_pWriter(writer) {}

CBibliographyJob::~CBibliographyJob() {
    // The iterator points at the formatter.
    m_pIterator.reset();
    m_pFormatter.reset();
}

std::unique_ptr<CRecordFormatter> MakeJobFormatter(IBibliographyDocument& document,
                                                   const CBibliographySettings& settings, COutputWriter& writer,
                                                   int entryCount, ITextMeasurer* measurer) {
    CDocumentPtr style(document.OpenOutputStyle(settings.m_strStylePath));
    auto* styleDoc = style.As<COutputStyleDoc>();
    // This return comes before ApplyPageLayout, so a style that fails to open, or a document of
    // another type, leaves the writer's page as it was.
    if (styleDoc == nullptr)
        return nullptr;
    CDocumentPtr journals;
    CFileStatus status;
    if (!styleDoc->m_strJournalListPath.empty() && CFile::GetStatus(styleDoc->m_strJournalListPath, status))
        journals = CDocumentPtr(document.OpenJournalList(styleDoc->m_strJournalListPath));
    ApplyPageLayout(writer, settings, entryCount, measurer != nullptr ? *measurer : NumberColumnMeasurer());
    auto formatter = std::make_unique<CBibliographyFormatter>(styleDoc, journals.Get(), settings.m_refList.m_nStart);
    SetFormatterSettings(*formatter, settings);
    formatter->SetWriter(&writer);
    return formatter;
}

BOOL CBibliographyJob::Open(IBibliographyDocument& document, const DBRecordSet& records,
                            const CBibliographySettings& settings, ITextMeasurer* measurer) {
    // The column is sized for the whole set, including records that may later be passed over, so
    // it may be wider than needed but not too narrow.
    m_pFormatter = MakeJobFormatter(document, settings, *m_pWriter, records.GetCount(), measurer);
    if (m_pFormatter == nullptr)
        return FALSE;
    const int order = settings.m_refList.m_nOrder;
    // The sort must be built before GetSortIndex is asked for it. On failure m_pIterator stays
    // null, and Next then returns FALSE at once.
    if (!document.BuildSort(order))
        return FALSE;
    // The final TRUE makes the iterator end the formatter's run, which is why the job's own End
    // has nothing to do.
    m_pIterator = std::make_unique<CReferenceListIterator>(&document, &document.GetSortIndex(order), records,
                                                           settings.m_refList.m_bAscending, TRUE);
    m_pIterator->SetFormatter(m_pFormatter.get());
    m_pIterator->SetTitle(settings.m_refList.m_title);
    return TRUE;
}

BOOL CBibliographyJob::Next() {
    if (m_pIterator == nullptr)
        return FALSE;
    // A record that cannot be opened is passed over; the walk ends (and the
    // writer's document with it) after the last record of the set.
    while (!m_pIterator->IsEnded()) {
        if (m_pIterator->Step() != nullptr)
            return TRUE;
    }
    return FALSE;
}

int CBibliographyJob::GetDoneCount() const { return m_pIterator != nullptr ? m_pIterator->GetDoneCount() : 0; }
