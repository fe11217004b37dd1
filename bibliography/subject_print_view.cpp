/*
 * Prepares, replaces and saves subject bibliographies while keeping the current index, selection
 * and settings intact until a new job is ready. Start, SetRecordSet, SelectTerms and Configure
 * gather their new values in locals and pass through Prepare, which lends them to OpenJob by way
 * of m_pending and stores them on success. Ownership of a newly built index moves into the view
 * last, after the old job has been replaced. WriteToFile goes its own way and leaves the view's
 * index, selection and settings alone.
 */
#include "bibliography/subject_print_view.h"

#include <utility>

#include "bibliography/subject_job.h"

namespace {

// The function-local static is built on first use, so a prompt can be installed during static
// initialisation in whatever order that runs.
SubjectFieldsPrompt& FieldsPrompt() {
    static SubjectFieldsPrompt prompt;
    return prompt;
}

SubjectTermsPrompt& TermsPrompt() {
    static SubjectTermsPrompt prompt;
    return prompt;
}

}  // namespace

// Hands back the prompt that was installed before, so a caller can put it back later. An empty
// function uninstalls the prompt.
SubjectFieldsPrompt SetSubjectFieldsPrompt(SubjectFieldsPrompt prompt) {
    return std::exchange(FieldsPrompt(), std::move(prompt));
}

SubjectTermsPrompt SetSubjectTermsPrompt(SubjectTermsPrompt prompt) {
    return std::exchange(TermsPrompt(), std::move(prompt));
}

BOOL RunSubjectFieldsPrompt(CSubjectFieldChoice& choice) {
    // Calling an empty std::function throws, so a missing prompt is treated like Cancel.
    if (!FieldsPrompt())
        return FALSE;
    // The dialog edits a copy: Cancel leaves the caller's choice as it was.
    CSubjectFieldChoice edited = choice;
    if (!FieldsPrompt()(edited))
        return FALSE;
    choice = edited;
    return TRUE;
}

BOOL RunSubjectTermsPrompt(CSubjectTermIndex& index, DBRecordSet& selection) {
    if (!TermsPrompt())
        return FALSE;
    // The prompt changes a copy of the selection, which is written back on OK alone. The index is
    // passed by reference and is not copied.
    DBRecordSet edited = selection;
    if (!TermsPrompt()(index, edited))
        return FALSE;
    selection = edited;
    return TRUE;
}

// ---------------------------------------------------------------------------

CSubjectPrintView::CSubjectPrintView(IBibliographyDocument& document, ITextMeasurer& measurer,
                                     CPrinterGeometry printer)
    : CBibliographyPrintView(document, measurer, printer) {}

// Members of this class are destroyed before the base class, so a job left for the base to delete
// would outlive m_owned.
CSubjectPrintView::~CSubjectPrintView() {
    // The job walks the index: it goes first, then an owned index.
    DropJob();
}

std::unique_ptr<CSubjectTermIndex> CSubjectPrintView::BuildTermIndex(const DBRecordSet& records,
                                                                     const CSubjectFieldChoice& choice) {
    // Counts attempts, so a build that returns null is included.
    ++TEST_buildCount;
    return BuildSubjectTermIndex(m_document.GetOperationDatabase(), records, choice);
}

BOOL CSubjectPrintView::ChooseTerms(CSubjectTermIndex& index, DBRecordSet& selection) {
    return RunSubjectTermsPrompt(index, selection);
}

// Takes no ownership: on success m_pIndex points at index, and a caller that built it must then
// move it into m_owned.
BOOL CSubjectPrintView::Prepare(CSubjectTermIndex& index, const DBRecordSet& selection,
                                const CSubjectBibliographySettings& settings, const DBRecordSet& records) {
    // Copies: the arguments may be the view's own members, which a
    // successful preparation replaces.
    const DBRecordSet chosen = selection;
    const DBRecordSet listed = records;
    const CSubjectSettings subject = settings.m_subject;
    // OpenJob receives just the base settings, so the index, selection and subject part travel
    // through these pointers. Two of them point at locals, so they must be cleared on every way
    // out, including an exception.
    m_pending = {&index, &chosen, &subject};
    BOOL ok = FALSE;
    try {
        ok = CBibliographyPrintView::PrepareJob(listed, settings);
    } catch (...) {
        m_pending = {};
        throw;
    }
    m_pending = {};
    if (!ok)
        return FALSE;
    // Reached only with the new job in place; a failed preparation leaves these members describing
    // the old one.
    m_pIndex = &index;
    m_selection = chosen;
    m_subject = subject;
    return TRUE;
}

BOOL CSubjectPrintView::Start(const DBRecordSet& records, CSubjectTermIndex* index, const DBRecordSet& selection,
                              const CSubjectBibliographySettings& settings, const CSubjectFieldChoice& choice) {
    std::unique_ptr<CSubjectTermIndex> built;
    DBRecordSet chosen = selection;
    // A lent index skips both the build and the prompt, and selection is used as given.
    if (index == nullptr) {
        built = BuildTermIndex(records, choice);
        if (built == nullptr || !ChooseTerms(*built, chosen))
            return FALSE;
        index = built.get();
    }
    if (!Prepare(*index, chosen, settings, records))
        return FALSE;
    // The job now walks index: whatever the view owned before may go.
    m_owned = std::move(built);
    // Kept so that SetRecordSet can build its next index from the same fields.
    m_choice = choice;
    return TRUE;
}

SaveResult CSubjectPrintView::WriteToFile(const DBRecordSet& records, CSubjectTermIndex* index,
                                          const DBRecordSet& selection, const CSubjectBibliographySettings& settings,
                                          const CSubjectFieldChoice& choice) {
    // The dialog call reports through result why it gave no writer, and that value is returned as
    // it is.
    SaveResult result = SaveResult::kSaved;
    CString path;
    std::unique_ptr<CFileOutputWriter> writer = OpenWriterFromSaveDialog(result, path);
    if (writer == nullptr)
        return result;
    std::unique_ptr<CSubjectTermIndex> built;
    DBRecordSet chosen = selection;
    if (index == nullptr) {
        built = BuildTermIndex(records, choice);
        if (built == nullptr || !ChooseTerms(*built, chosen)) {
            // The dialog has already produced a writer and a path, so both are handed over for
            // removal. A failed build is reported as kCancelled, just like a declined prompt.
            DiscardSaveFile(std::move(writer), path);
            return SaveResult::kCancelled;
        }
        index = built.get();
    }
    // A newly built index stays in the local until the save returns, then goes with it.
    return SaveSubjectBibliography(m_document, *index, chosen, settings, std::move(writer), path);
}

BOOL CSubjectPrintView::PrepareSubjectJob(CSubjectTermIndex& index, const DBRecordSet& selection,
                                          const CSubjectBibliographySettings& settings) {
    return Prepare(index, selection, settings, GetRecordSet());
}

BOOL CSubjectPrintView::SetRecordSet(const DBRecordSet& records) {
    // There is no field choice to build from until a job has been prepared, so the view must have
    // been started first.
    if (m_pIndex == nullptr)
        return FALSE;
    std::unique_ptr<CSubjectTermIndex> built = BuildTermIndex(records, m_choice);
    if (built == nullptr)
        return FALSE;
    // Starts empty because ordinals do not carry over: ordinal 3 may name a different term once
    // the records change.
    DBRecordSet chosen;
    if (!ChooseTerms(*built, chosen))
        return FALSE;  // the new index goes; the old one stays
    if (!Prepare(*built, chosen, GetSubjectSettings(), records))
        return FALSE;
    m_owned = std::move(built);  // the old index after the job that walked it
    return TRUE;
}

BOOL CSubjectPrintView::SelectTerms() {
    if (m_pIndex == nullptr)
        return FALSE;
    DBRecordSet chosen = m_selection;
    if (!ChooseTerms(*m_pIndex, chosen))
        return FALSE;
    // Passing m_pIndex back in leaves ownership as it was, whether the index is owned or lent.
    return PrepareSubjectJob(*m_pIndex, chosen, GetSubjectSettings());
}

BOOL CSubjectPrintView::Configure(const CSubjectBibliographySettings& settings) {
    if (m_pIndex == nullptr)
        return FALSE;
    return PrepareSubjectJob(*m_pIndex, m_selection, settings);
}

// Does nothing for an owned index. For a lent one the job goes before the pointer is cleared, and
// SelectTerms, Configure and SetRecordSet then return FALSE until another job is prepared.
void CSubjectPrintView::ForgetIndex() {
    if (m_owned != nullptr || m_pIndex == nullptr)
        return;
    DropJob();
    m_pIndex = nullptr;
}

// Joins the base view's current settings with the subject part kept here, so a change made through
// the base is included.
CSubjectBibliographySettings CSubjectPrintView::GetSubjectSettings() const {
    CSubjectBibliographySettings settings;
    static_cast<CBibliographySettings&>(settings) = GetSettings();
    settings.m_subject = m_subject;
    return settings;
}

// Null when there is no source or when the source is another kind of job.
CSubjectBibliographyJob* CSubjectPrintView::GetSubjectJob() const {
    return dynamic_cast<CSubjectBibliographyJob*>(GetSource());
}

std::unique_ptr<CBibliographySource> CSubjectPrintView::OpenJob(CPageWriter& writer, const DBRecordSet& records,
                                                                const CBibliographySettings& settings) {
    (void)records;  // the terms' records come from the index
    // Inside Prepare the pending values win. At other times they are null and the view's own
    // members are used, so a job can be reopened with the same terms.
    CSubjectTermIndex* index = m_pending.index != nullptr ? m_pending.index : m_pIndex;
    if (index == nullptr)
        return nullptr;
    CSubjectBibliographySettings subject;
    static_cast<CBibliographySettings&>(subject) = settings;
    subject.m_subject = m_pending.subject != nullptr ? *m_pending.subject : m_subject;
    const DBRecordSet& selection = m_pending.selection != nullptr ? *m_pending.selection : m_selection;
    // The job keeps the writer's address, so the writer must outlive it.
    auto job = std::make_unique<CSubjectBibliographyJob>(&writer);
    if (!job->Open(m_document, *index, selection, subject, &m_measurer))
        return nullptr;
    return job;
}

void CSubjectPrintView::StoreSettings() {
    if (storeSubjectSettings)
        storeSubjectSettings(GetSubjectSettings());
}
