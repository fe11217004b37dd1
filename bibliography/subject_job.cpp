#include "bibliography/subject_job.h"

#include <string>

#include "bibliography/subject_index.h"
#include "formatting/output_sink.h"
#include "output/output_writer.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/value/text_utils.h"

namespace {

CStyleRun StyleOverride(std::uint16_t flags) { return CStyleRun(flags, 0, "", 0); }

}  // namespace

void SetSubjectFormatterSettings(CRecordFormatter& formatter, const CSubjectBibliographySettings& settings) {
    SetFormatterSettings(formatter, settings);
}

// ---- record numbers -------------------------------------------------------------------

CRecordNumberListWriter::CRecordNumberListWriter(IBibliographyDocument* document, DBSortIndex* sortIndex,
                                                 const DBRecordSet& records, const CSubjectSettings& settings)
    : DBSortedRecordOperation(document, sortIndex, records, TRUE),
      m_numberStyle(StyleOverride(settings.m_recordNumberStyle)),
      m_bOnSameLine(settings.m_nRecordNumbersOnNextLine != 1) {}

BOOL CRecordNumberListWriter::ProcessRecord(DBRecord* record) {
    COutputSink& sink = m_pFormatter->GetSink();
    if (m_bFirst) {
        if (m_bOnSameLine) sink.Append(CStyledString("   "), nullptr);
        m_bFirst = FALSE;
    } else {
        sink.Append(CStyledString(", "), nullptr);
    }
    sink.Append(CStyledString(CString(std::to_string(record->GetRecordNumber()))), &m_numberStyle);
    return TRUE;
}

// ---- the term walk --------------------------------------------------------------------

CSubjectTermBuilder::CSubjectTermBuilder(COutputWriter* writer, std::unique_ptr<CReferenceListIterator> inner,
                                         IBibliographyDocument* document, DBSortIndex* sortIndex,
                                         CSubjectTermIndex* index, const DBRecordSet& selection,
                                         const CSubjectSettings& settings)
    : m_pWriter(writer),
      m_pInner(std::move(inner)),
      m_pDocument(document),
      m_pIndex(index),
      m_selection(selection),
      m_settings(settings),
      m_bAscending(settings.m_bDescending == 0) {
    if (!(m_settings.m_bWithReferenceList && m_settings.m_bRepeatingTerms))
        m_pRecordNumbers =
            std::make_unique<CRecordNumberListWriter>(document, sortIndex, DBRecordSet(), m_settings);
}

CSubjectTermBuilder::~CSubjectTermBuilder() = default;

void CSubjectTermBuilder::SetFormatter(CRecordFormatter* formatter) {
    m_pFormatter = formatter;
    m_pInner->SetFormatter(formatter);
    if (m_pRecordNumbers) m_pRecordNumbers->SetFormatter(formatter);
}

int CSubjectTermBuilder::GetReferencesWritten() const { return m_nReferencesDone; }

CStyledString CSubjectTermBuilder::TermText() const {
    if (!m_settings.m_bUpperCase) return m_termRecords.GetName();
    CString text = m_termRecords.GetName().GetText();
    UpperCaseString(text);
    return CStyledString(text);
}

void CSubjectTermBuilder::WriteClosingText() {
    CStyledString closing = m_settings.m_textAfter;
    const CString& text = closing.GetText();
    if (!m_settings.m_bWithReferenceList && (text.empty() || text.back() != '\r')) closing.AppendText("\r");
    m_pFormatter->GetSink().Append(closing, nullptr);
}

void CSubjectTermBuilder::Begin() {
    m_nPosition = 0;
    m_pFormatter->Begin(m_pDocument->GetBibliographyPathName());
    m_pInner->WriteTitle();
}

void CSubjectTermBuilder::End() {
    m_pFormatter->Heading().pending = FALSE;
    m_pFormatter->End();
    m_pDocument->GetOperationDatabase().Commit();
}

void CSubjectTermBuilder::StartTerm() {
    m_state = kRecordNumbers;
    m_pIndex->GetTree().ReadObject(m_termRecords, *m_pCursor);
    m_pInner->SetRecords(m_pDocument, m_termRecords);
    if (m_pRecordNumbers) m_pRecordNumbers->SetRecords(m_pDocument, m_termRecords);
    ++m_nTermsWritten;
    const CSubjectSettings& s = m_settings;
    if (s.m_bWithReferenceList && s.m_bRepeatingTerms) {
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
            if (s.m_nRecordNumbersOnNextLine == 1) sink.Append(CStyledString("\r"), nullptr);
        } else {
            m_state = kReferences;
            WriteClosingText();
        }
    }
    m_pFormatter->Restart(s.m_bRecycleNumbers);
}

BOOL CSubjectTermBuilder::Step() {
    if (m_state == kNotStarted) {
        BTStringKeyStore& tree = m_pIndex->GetTree();
        m_nTermCount = tree.GetObjectCount();
        if (tree.GetRoot() == 0) return FALSE;
        m_pCursor = std::make_unique<BTreeCursor>(&tree);
        if (!(m_bAscending ? m_pCursor->First() : m_pCursor->Last())) return FALSE;
        m_state = kStarted;
    }
    BOOL result = TRUE;
    if (m_state == kStarted) {
        m_state = kNextTerm;
        Begin();
    } else if (m_state == kNextTerm) {
        result = m_bAscending ? m_pCursor->NextKey() : m_pCursor->Previous();
        if (result) ++m_nPosition;
    }
    const LONG ordinal = m_bAscending ? m_nPosition : m_nTermCount - m_nPosition - 1;
    if (result && m_selection.Contains(static_cast<int>(ordinal))) {
        switch (m_state) {
        case kNextTerm:
            StartTerm();
            break;
        case kRecordNumbers:
            // A record that cannot be opened gives no number; the others
            // still do.
            m_pRecordNumbers->Step();
            if (m_pRecordNumbers->IsEnded()) {
                m_state = m_settings.m_bWithReferenceList ? kReferences : kNextTerm;
                WriteClosingText();
            }
            break;
        case kReferences:
            if (!m_settings.m_bWithReferenceList) {
                m_state = kNextTerm;
                break;
            }
            m_pWriter->para = m_pWriter->page.para;
            if (m_settings.m_bRepeatingTerms) m_pFormatter->Heading().pending = TRUE;
            // A record that cannot be opened is passed over; the term's
            // other references still print.
            if (m_pInner->Step() != nullptr) ++m_nReferencesDone;
            if (m_pInner->IsEnded()) m_state = kNextTerm;
            break;
        default:
            break;
        }
    }
    if (!result) End();
    return result;
}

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
    const LONG terms = index.GetTermCount();
    m_nSelected = 0;
    for (int ordinal = selection.GetNext(-1); ordinal >= 0 && ordinal < terms; ordinal = selection.GetNext(ordinal))
        ++m_nSelected;
    m_pFormatter = MakeJobFormatter(document, settings, *m_pWriter, m_nSelected, measurer);
    if (m_pFormatter == nullptr) return FALSE;
    SetSubjectFormatterSettings(*m_pFormatter, settings);
    const int order = settings.m_refList.m_nOrder;
    if (!document.BuildSort(order)) return FALSE;
    DBSortIndex* sortIndex = &document.GetSortIndex(order);
    auto inner = std::make_unique<CReferenceListIterator>(&document, sortIndex, DBRecordSet(),
                                                          settings.m_refList.m_bAscending, FALSE);
    inner->SetTitle(settings.m_refList.m_title);
    m_pBuilder = std::make_unique<CSubjectTermBuilder>(m_pWriter, std::move(inner), &document, sortIndex, &index,
                                                       selection, settings.m_subject);
    m_pBuilder->SetFormatter(m_pFormatter.get());
    return TRUE;
}

BOOL CSubjectBibliographyJob::Next() { return m_pBuilder != nullptr ? m_pBuilder->Step() : FALSE; }
