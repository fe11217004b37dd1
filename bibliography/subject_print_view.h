#pragma once
// The hidden print view of a subject bibliography: the bibliography's print
// view (bibliography_print_view.h) over a subject job, keeping the term
// index, the term selection, the field choice and the subject settings, so
// that a preview can change records, style, settings and terms, print and
// save without building the index again.
//
//   CSubjectPrintView view(document, measurer, printer);
//   if (view.Start(records, nullptr, {}, settings, choice)) ...   // builds, asks
//   view.SelectTerms();  view.SetStylePath(p);  view.Configure(s);
//   view.SetRecordSet(other);                                    // builds, asks
//
// The index. A view either owns its index (built by Start or SetRecordSet)
// or borrows one lent by another view (Start with an index given: print and
// save from a preview). An owned index is deleted, with its temporary file,
// when the view is destroyed or a new index replaces it; a borrowed one is
// never deleted by the borrower. Term ordinals of a selection belong to one
// index: a new index always comes with a new selection.
//
// Failure and Cancel leave everything as it was: a build that fails or is
// cancelled, a term choice cancelled, a job that cannot be prepared (the new
// index, if any, is deleted; the old index, selection, job and settings
// stay).
//
// The dialogs are prompts the window layer installs (Subject Fields and
// Subject Terms); without them the commands that need them do nothing.

#include <functional>
#include <memory>

#include "bibliography/bibliography_print_view.h"
#include "bibliography/bibliography_save.h"
#include "bibliography/subject_index.h"

class CSubjectBibliographyJob;

// The "Subject Fields" dialog on a field choice; true on OK.
using SubjectFieldsPrompt = std::function<bool(CSubjectFieldChoice& choice)>;
// The "Subject Terms" dialog on the terms of index with selection
// preselected; true on OK (selection then holds the chosen ordinals).
using SubjectTermsPrompt = std::function<bool(CSubjectTermIndex& index, DBRecordSet& selection)>;
SubjectFieldsPrompt SetSubjectFieldsPrompt(SubjectFieldsPrompt prompt);
SubjectTermsPrompt SetSubjectTermsPrompt(SubjectTermsPrompt prompt);
BOOL RunSubjectFieldsPrompt(CSubjectFieldChoice& choice);
BOOL RunSubjectTermsPrompt(CSubjectTermIndex& index, DBRecordSet& selection);

class CSubjectPrintView : public CBibliographyPrintView {
public:
    CSubjectPrintView(IBibliographyDocument& document, ITextMeasurer& measurer, CPrinterGeometry printer);
    ~CSubjectPrintView() override;

    // Builds the index of records for choice (null: the build failed, was
    // reported, or was cancelled).
    std::unique_ptr<CSubjectTermIndex> BuildTermIndex(const DBRecordSet& records, const CSubjectFieldChoice& choice);
    // The Subject Terms prompt on index; selection in and out.
    BOOL ChooseTerms(CSubjectTermIndex& index, DBRecordSet& selection);

    // Steps 1 to 3 of showing or printing: with index given (lent, never
    // deleted here) it and selection are used; without, a new index is
    // built and the terms are chosen on it starting from selection. Then
    // the job is prepared and records, settings and choice are kept. FALSE,
    // with nothing kept, when a step fails or is cancelled.
    BOOL Start(const DBRecordSet& records, CSubjectTermIndex* index, const DBRecordSet& selection,
               const CSubjectBibliographySettings& settings, const CSubjectFieldChoice& choice);
    // Save: the save dialog first; without index given, a new index built
    // and the terms chosen on it (Cancel or failure: the file the dialog
    // made is removed, nothing is written); then SaveSubjectBibliography. A
    // new index is deleted before returning; a given one is only read.
    SaveResult WriteToFile(const DBRecordSet& records, CSubjectTermIndex* index, const DBRecordSet& selection,
                           const CSubjectBibliographySettings& settings, const CSubjectFieldChoice& choice);
    // A job over index, selection and settings for the view's records; on
    // success they replace the view's (the index is not taken over).
    BOOL PrepareSubjectJob(CSubjectTermIndex& index, const DBRecordSet& selection,
                           const CSubjectBibliographySettings& settings);

    // A new index of records with the view's field choice and a term choice
    // on it (nothing preselected); on success both replace the old ones.
    BOOL SetRecordSet(const DBRecordSet& records) override;
    // The Subject Terms prompt with the view's selection preselected; OK and
    // a job prepared: the new selection replaces the old one.
    BOOL SelectTerms();
    // Settings resolved again after Configure Subject Bibliography.
    BOOL Configure(const CSubjectBibliographySettings& settings);
    // Lets a lent index go (it stays its owner's); the job on it goes too.
    void ForgetIndex();

    CSubjectTermIndex* GetIndex() const { return m_pIndex; }
    bool OwnsIndex() const { return m_owned != nullptr; }
    const DBRecordSet& GetSelection() const { return m_selection; }
    const CSubjectFieldChoice& GetFieldChoice() const { return m_choice; }
    CSubjectBibliographySettings GetSubjectSettings() const;
    CSubjectBibliographyJob* GetSubjectJob() const;

    // Stores the settings of a successful style change (object 2001).
    std::function<void(const CSubjectBibliographySettings&)> storeSubjectSettings;

    // Index builds by every subject view (tests count them).
    static inline int TEST_buildCount = 0;

protected:
    std::unique_ptr<CBibliographySource> OpenJob(CPageWriter& writer, const DBRecordSet& records,
                                                 const CBibliographySettings& settings) override;
    void StoreSettings() override;

private:
    // The pair OpenJob opens: the view's own, or the one being prepared.
    struct Pending {
        CSubjectTermIndex* index = nullptr;
        const DBRecordSet* selection = nullptr;
        const CSubjectSettings* subject = nullptr;
    };
    BOOL Prepare(CSubjectTermIndex& index, const DBRecordSet& selection, const CSubjectBibliographySettings& settings,
                 const DBRecordSet& records);

    std::unique_ptr<CSubjectTermIndex> m_owned;
    CSubjectTermIndex* m_pIndex = nullptr;
    DBRecordSet m_selection;
    CSubjectSettings m_subject;
    CSubjectFieldChoice m_choice;
    Pending m_pending;
};
