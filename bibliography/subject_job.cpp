/*
 * Walks the terms of a subject index in key order and writes the selected ones with their counts,
 * record numbers and references, one small step per call. The job prepares a formatter, a sort
 * index and a term builder, and its Next forwards to the builder's Step. Step is a state machine:
 * it moves a tree cursor to a term, StartTerm loads that term's records into two record walks, and
 * later calls drain those walks one record at a time. The formatter is shared by the title, the
 * number list and the references, so it must be set before the first Step. Records that fail to
 * open collect in one set, which End reports.
 */
#include "bibliography/subject_job.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "bibliography/subject_index.h"
#include "formatting/output_sink.h"
#include "output/output_writer.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/db/sort_cursor.h"
#include "storage/value/text_utils.h"

namespace {

CStyleRun StyleOverride(std::uint16_t flags) { return CStyleRun(flags, 0, "", 0); }


}  // namespace

// Counting stops at the first ordinal outside the index: with termCount 5, a selection of 1, 4 and
// 9 gives 2. An empty selection gives 0.
int CountSelectedTerms(const DBRecordSet& selection, LONG termCount) {
    int count = 0;
    for (int ordinal = selection.GetNext(-1); ordinal >= 0 && ordinal < termCount; ordinal = selection.GetNext(ordinal))
        ++count;
    return count;
}

void SetSubjectFormatterSettings(CRecordFormatter& formatter, const CSubjectBibliographySettings& settings) {
    SetFormatterSettings(formatter, settings);
}

// ---- one term's records ---------------------------------------------------------------

void CTermRecordWalk::Start(std::vector<int> ids) {
    m_ids = std::move(ids);
    m_next = 0;
}

// FALSE means either that the walk had ended or that the record did not open, so callers ask
// IsEnded to tell whether more remain.
BOOL CTermRecordWalk::Step(IBibliographyDocument& document, std::set<LONG>& failed) {
    if (IsEnded()) return FALSE;
    // The position moves on before the open, so a record that fails is not tried again by the next
    // step.
    const int id = m_ids[m_next++];
    DBRecord* record = document.OpenRecordDocument(id);
    if (record == nullptr) {
        // A set holds each id once: a record that fails in both the number list and the
        // references, or under two terms, adds one to the reported total.
        failed.insert(id);
        return FALSE;
    }
    DBRecordReference hold(record);
    Process(*record);
    return TRUE;
}

CRecordNumberListWriter::CRecordNumberListWriter(const CSubjectSettings& settings)
    : m_numberStyle(StyleOverride(settings.m_recordNumberStyle)),
      m_bOnSameLine(settings.m_nRecordNumbersOnNextLine != 1) {}

// The separator goes before a number, not after it, so a record that fails to open leaves no stray
// comma. Numbers 12 and 15 on the heading's line give "   12, 15".
void CRecordNumberListWriter::Process(DBRecord& record) {
    COutputSink& sink = m_pFormatter->GetSink();
    if (m_bFirst) {
        if (m_bOnSameLine) sink.Append(CStyledString("   "), nullptr);
        m_bFirst = FALSE;
    } else {
        sink.Append(CStyledString(", "), nullptr);
    }
    sink.Append(CStyledString(CString(std::to_string(record.GetRecordNumber()))), &m_numberStyle);
}

// The references of one term, each formatted as an entry of the list.
class CSubjectTermBuilder::CReferenceWalk : public CTermRecordWalk {
public:
    CRecordFormatter* formatter = nullptr;

protected:
    void Process(DBRecord& record) override { formatter->FormatRecord(record); }
};

// ---- the term walk --------------------------------------------------------------------

CSubjectTermBuilder::CSubjectTermBuilder(COutputWriter* writer, IBibliographyDocument* document,
                                         DBSortIndex* sortIndex, BOOL refAscending,
                                         std::unique_ptr<CReferenceListIterator> title, CSubjectTermIndex* index,
                                         const DBRecordSet& selection, const CSubjectSettings& settings)
    : m_pWriter(writer),
      m_pDocument(document),
      m_pSortIndex(sortIndex),
      m_bRefAscending(refAscending),
      m_pTitle(std::move(title)),
      m_pReferences(std::make_unique<CReferenceWalk>()),
      m_pIndex(index),
      m_selection(selection),
      m_settings(settings),
      m_bAscending(settings.m_bDescending == 0) {
    // Null exactly when StartTerm takes its repeating-heading branch. That branch goes straight to
    // kReferences, so the kRecordNumbers state is not entered without a writer.
    if (!(m_settings.m_bWithReferenceList && m_settings.m_bRepeatingTerms))
        m_pRecordNumbers = std::make_unique<CRecordNumberListWriter>(m_settings);
}

// Defined here because the unique_ptr to CReferenceWalk needs the complete class to delete it, and
// the header only declares that class.
CSubjectTermBuilder::~CSubjectTermBuilder() = default;

void CSubjectTermBuilder::SetFormatter(CRecordFormatter* formatter) {
    m_pFormatter = formatter;
    m_pTitle->SetFormatter(formatter);
    m_pReferences->formatter = formatter;
    if (m_pRecordNumbers) m_pRecordNumbers->SetFormatter(formatter);
}

// Upper case is made from the plain text and a new styled string, so style runs in the stored name
// are not carried over.
CStyledString CSubjectTermBuilder::TermText() const {
    if (!m_settings.m_bUpperCase) return m_termRecords.GetName();
    CString text = m_termRecords.GetName().GetText();
    UpperCaseString(text);
    return CStyledString(text);
}

void CSubjectTermBuilder::WriteClosingText() {
    // Works on a copy, so the added "\r" does not pile up in the settings from term to term.
    CStyledString closing = m_settings.m_textAfter;
    const CString& text = closing.GetText();
    // Without a reference list, an empty closing text becomes "\r", ";" becomes ";\r", and ";\r"
    // stays as it is. With a reference list the text is written unchanged.
    if (!m_settings.m_bWithReferenceList && (text.empty() || text.back() != '\r')) closing.AppendText("\r");
    m_pFormatter->GetSink().Append(closing, nullptr);
}

// Turns the sort order into a lookup by record id. If the cursor yields 5, 2, 9, then m_rank[5] is
// 0, m_rank[2] is 1, m_rank[9] is 2 and the gaps hold -1. With no sort index or an empty one the
// table stays empty.
void CSubjectTermBuilder::RankRecords() {
    m_rank.clear();
    if (m_pSortIndex == nullptr || m_pSortIndex->GetRoot() == 0) return;
    const DBRecordSet& all = m_pDocument->GetOperationDatabase().GetAllRecords();
    DBSortCursor cursor(m_pSortIndex);
    int place = 0;
    for (LONG id = cursor.MoveNext(all, true); id >= 0; id = cursor.MoveNext(all, true)) {
        // The table grows as larger ids turn up; the new slots start at -1, which
        // OrderedTermRecords reads as unranked.
        if (static_cast<std::size_t>(id) >= m_rank.size()) m_rank.resize(static_cast<std::size_t>(id) + 1, -1);
        m_rank[static_cast<std::size_t>(id)] = place++;
    }
}

// Sorting pairs compares the place first and the id second. With places 0 for record 5 and 1 for
// record 2, and record 7 unranked, a term holding 2, 5 and 7 yields 5, 2, 7. When nothing is
// ranked the result is plain id order.
std::vector<int> CSubjectTermBuilder::OrderedTermRecords() const {
    std::vector<std::pair<int, int>> ranked;  // (place, id); records not in the slot last, by id
    ranked.reserve(static_cast<std::size_t>(m_termRecords.GetCount()));
    for (int id = m_termRecords.GetNext(-1); id >= 0; id = m_termRecords.GetNext(id)) {
        const std::size_t at = static_cast<std::size_t>(id);
        const int place = at < m_rank.size() && m_rank[at] >= 0 ? m_rank[at] : std::numeric_limits<int>::max();
        ranked.emplace_back(place, id);
    }
    std::sort(ranked.begin(), ranked.end());
    std::vector<int> ids;
    ids.reserve(ranked.size());
    for (const auto& [place, id] : ranked) ids.push_back(id);
    return ids;
}

// The ranks are taken before any term starts, since every StartTerm orders its records by them.
// The formatter must have begun before the title is written.
void CSubjectTermBuilder::Begin() {
    m_nPosition = 0;
    RankRecords();
    m_pFormatter->Begin(m_pDocument->GetBibliographyPathName());
    m_pTitle->WriteTitle();
}

void CSubjectTermBuilder::End() {
    // A heading can still be pending if the last records did not open. Clearing it keeps End from
    // being entered with a heading that has no reference.
    m_pFormatter->Heading().pending = FALSE;
    m_pFormatter->End();
    m_pDocument->GetOperationDatabase().Commit();
    ReportFailedRecords(static_cast<int>(m_failed.size()));
}

// Loads the term under the cursor and writes or prepares its heading, then picks the state for the
// next Step. Records are not opened here; that is left to the later steps.
void CSubjectTermBuilder::StartTerm() {
    m_state = kRecordNumbers;
    m_pIndex->GetTree().ReadObject(m_termRecords, *m_pCursor);
    std::vector<int> ids = OrderedTermRecords();
    if (m_pRecordNumbers) {
        // Passes a copy, taken before the reversal below, so the numbers keep the ascending sort
        // order even when the references run backwards.
        m_pRecordNumbers->Start(ids);
        m_pRecordNumbers->Begin();
    }
    if (!m_bRefAscending) std::reverse(ids.begin(), ids.end());
    m_pReferences->Start(std::move(ids));
    ++m_nTermsWritten;
    const CSubjectSettings& s = m_settings;
    if (s.m_bWithReferenceList && s.m_bRepeatingTerms) {
        // Nothing is written here. The fields are filled once per term, and Step sets pending
        // again before each reference so that the heading is repeated.
        CHeadingFields& heading = m_pFormatter->Heading();
        heading.pending = TRUE;
        heading.lead = s.m_textBefore;
        heading.term = TermText();
        heading.termStyle = StyleOverride(s.m_termStyle);
        heading.count = s.m_bTermCounts;
        heading.countStyle = StyleOverride(s.m_countStyle);
        heading.recordNumber = s.m_bRecordNumberList;
        heading.recordNumberStyle = StyleOverride(s.m_recordNumberStyle);
        heading.separatorChoice = s.m_nRecordNumbersOnNextLine;
        heading.closing = s.m_textAfter;
        heading.restartNumbering = s.m_bRecycleNumbers;
        m_state = kReferences;
    } else {
        // Headings use a paragraph with no indents or spacing; Step puts the page's own paragraph
        // format back before each reference.
        CParaFormat& para = m_pWriter->para;
        para.alignment = 0;
        para.leftIndent = para.rightIndent = para.firstIndent = 0;
        para.lineSpacing = para.spaceAfter = 0;
        COutputSink& sink = m_pFormatter->GetSink();
        sink.Append(s.m_textBefore, nullptr);
        const CStyleRun termStyle = StyleOverride(s.m_termStyle);
        sink.Append(TermText(), &termStyle);
        if (s.m_bTermCounts) {
            const CStyleRun countStyle = StyleOverride(s.m_countStyle);
            sink.Append(CStyledString(CString("   (" + std::to_string(m_termRecords.GetCount()) + ")")),
                        &countStyle);
        }
        if (s.m_bRecordNumberList) {
            // The numbers themselves come in later steps, and the closing text waits until the
            // last of them. Without a number list the heading is closed at once, below.
            if (s.m_nRecordNumbersOnNextLine == 1) sink.Append(CStyledString("\r"), nullptr);
        } else {
            m_state = kReferences;
            WriteClosingText();
        }
    }
    m_pFormatter->Restart(s.m_bRecycleNumbers);
}

// Each call does one piece of work: it starts a term, writes one number, formats one reference or
// passes over an unselected term.
BOOL CSubjectTermBuilder::Step() {
    if (m_state == kNotStarted) {
        BTStringKeyStore& tree = m_pIndex->GetTree();
        m_nTermCount = tree.GetObjectCount();
        // Returning before Begin means that End is not run either, so an empty index leaves the
        // writer's document untouched.
        if (tree.GetRoot() == 0) return FALSE;
        m_pCursor = std::make_unique<BTreeCursor>(&tree);
        if (!(m_bAscending ? m_pCursor->First() : m_pCursor->Last())) return FALSE;
        m_state = kStarted;
    }
    BOOL result = TRUE;
    if (m_state == kStarted) {
        // The cursor already stands on the first term, so this state does not advance it. That
        // term can be started in the same call, right after the title.
        m_state = kNextTerm;
        Begin();
    } else if (m_state == kNextTerm) {
        result = m_bAscending ? m_pCursor->NextKey() : m_pCursor->Previous();
        if (result) ++m_nPosition;
    }
    // The selection holds ordinals in ascending key order, so a descending walk counts back: with
    // 5 terms, positions 0 and 1 are ordinals 4 and 3.
    const LONG ordinal = m_bAscending ? m_nPosition : m_nTermCount - m_nPosition - 1;
    if (result && m_selection.Contains(static_cast<int>(ordinal))) {
        switch (m_state) {
        case kNextTerm:
            StartTerm();
            break;
        case kRecordNumbers:
            // A record that cannot be opened gives no number; the others
            // still do.
            m_pRecordNumbers->Step(*m_pDocument, m_failed);
            // Tested after the step, so a term without records also gets its closing text and
            // moves on.
            if (m_pRecordNumbers->IsEnded()) {
                m_state = m_settings.m_bWithReferenceList ? kReferences : kNextTerm;
                WriteClosingText();
            }
            break;
        case kReferences:
            // A terms-only list spends one call here that writes nothing and just releases the
            // cursor for the next term.
            if (!m_settings.m_bWithReferenceList) {
                m_state = kNextTerm;
                break;
            }
            m_pWriter->para = m_pWriter->page.para;
            if (m_settings.m_bRepeatingTerms) m_pFormatter->Heading().pending = TRUE;
            // A record that cannot be opened is passed over; the term's
            // other references still print.
            if (m_pReferences->Step(*m_pDocument, m_failed)) ++m_nReferencesDone;
            if (m_pReferences->IsEnded()) m_state = kNextTerm;
            break;
        default:
            break;
        }
    }
    if (!result) End();
    return result;
}

// Progress follows term positions, so several steps within one term report the same value. An
// index without terms counts as complete, because its first Step returns FALSE.
BOOL CSubjectTermBuilder::RunWithProgress(BOOL showProgress) {
    std::unique_ptr<IProgress> progress;
    if (showProgress) {
        progress = ui::Progress().Create();
        progress->Begin(LoadStringResource(kCaptionGeneratingSubject), m_pIndex->GetTermCount());
    }
    BOOL complete = FALSE;
    for (;;) {
        if (!Step()) {
            complete = TRUE;
            break;
        }
        if (progress && !progress->Step(m_nPosition)) break;
    }
    if (progress) progress->End();
    return complete;
}

// ---- the job --------------------------------------------------------------------------

CSubjectBibliographyJob::CSubjectBibliographyJob(COutputWriter* writer) : m_pWriter(writer) {}

CSubjectBibliographyJob::~CSubjectBibliographyJob() {
    // The builder points at the formatter.
    m_pBuilder.reset();
    m_pFormatter.reset();
}

BOOL CSubjectBibliographyJob::Open(IBibliographyDocument& document, CSubjectTermIndex& index,
                                   const DBRecordSet& selection, const CSubjectBibliographySettings& settings,
                                   ITextMeasurer* measurer) {
    // Counted first because the formatter is made with this number.
    m_nSelected = CountSelectedTerms(selection, index.GetTermCount());
    m_pFormatter = MakeJobFormatter(document, settings, *m_pWriter, m_nSelected, measurer);
    if (m_pFormatter == nullptr) return FALSE;
    SetSubjectFormatterSettings(*m_pFormatter, settings);
    const int order = settings.m_refList.m_nOrder;
    // The sort must be built before its index is fetched. A failure here leaves m_pBuilder null,
    // and Next then returns FALSE.
    if (!document.BuildSort(order)) return FALSE;
    DBSortIndex* sortIndex = &document.GetSortIndex(order);
    // The record set is empty because the builder uses this iterator just to write the title; the
    // references come from the term walk.
    auto title = std::make_unique<CReferenceListIterator>(&document, sortIndex, DBRecordSet(),
                                                          settings.m_refList.m_bAscending, FALSE);
    title->SetTitle(settings.m_refList.m_title);
    // The builder copies the selection and the subject settings but keeps pointers to the writer,
    // document, sort index and term index, which must outlive it.
    m_pBuilder = std::make_unique<CSubjectTermBuilder>(m_pWriter, &document, sortIndex, settings.m_refList.m_bAscending,
                                                       std::move(title), &index, selection, settings.m_subject);
    m_pBuilder->SetFormatter(m_pFormatter.get());
    return TRUE;
}

BOOL CSubjectBibliographyJob::Next() { return m_pBuilder != nullptr ? m_pBuilder->Step() : FALSE; }
