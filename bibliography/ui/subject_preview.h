#pragma once
// The print preview of a subject bibliography: the bibliography's preview
// window (bibliography_preview.h) over a subject print view
// (bibliography/subject_print_view.h), with the bar of dialog 3139: the
// narrower Show and style combos and "&Terms" (33301).
//
//   Show        a new index of the records shown, and the terms asked for
//               again (nothing preselected); Cancel keeps the preview
//   style       the view's index and terms with the other style; object
//               2001 keeps the new style
//   Configure   Configure Subject Bibliography, then the settings resolved
//               again, with the view's index and terms
//   &Terms      Subject Terms on the view's index with its terms
//               preselected; OK recomposes the pages
//   Print, Save through a second view that borrows the preview's index and
//               terms (nothing is built again) and never deletes them
//
// PrintSubjectBibliography prints through a view of its own: with an index
// given it borrows it (and forgets it before returning, on every path);
// without one it builds an index and asks for the terms first.

#include <functional>
#include <memory>

#include "bibliography/subject_print_view.h"
#include "bibliography/ui/bibliography_preview.h"

// What the subject preview adds to the list's context.
struct CSubjectPreviewHooks {
    // Configure Subject Bibliography, then the settings resolved again into
    // the argument; false when cancelled or not resolved.
    std::function<bool(CSubjectBibliographySettings&)> configure;
    // Stores the settings of a style change (object 2001).
    std::function<void(const CSubjectBibliographySettings&)> storeSettings;
};

// printer given: printed on it as it is set up; nullptr: the print dialog
// on the program's printer (over parent).
CPrintResult PrintSubjectBibliography(IBibliographyDocument& document, const DBRecordSet& records,
                                      CSubjectTermIndex* index, const DBRecordSet& selection,
                                      const CSubjectBibliographySettings& settings, const CSubjectFieldChoice& choice,
                                      QPrinter* printer, QWidget* parent = nullptr);

class CSubjectPreviewWindow : public CBibliographyPreviewWindow {
public:
    enum { IDD = 3139, IDC_TERMS = 33301 };

    // Builds the index of records for choice and asks for the terms; null
    // when that fails or is cancelled, or the job cannot be prepared.
    static std::unique_ptr<CSubjectPreviewWindow> Create(CBibliographyPreviewContext context,
                                                         CSubjectPreviewHooks hooks, const DBRecordSet& records,
                                                         const CSubjectBibliographySettings& settings,
                                                         const CSubjectFieldChoice& choice, QWidget* parent = nullptr);

    CSubjectPrintView& SubjectView();
    QPushButton* TermsButton() const { return m_terms; }

    void OnTerms();
    void OnConfigure() override;
    // Print and Save of the bar: printer as for PrintSubjectBibliography.
    CPrintResult PrintFromPreview(QPrinter* printer);
    SaveResult SaveFromPreview();

private:
    CSubjectPreviewWindow(CBibliographyPreviewContext context, CSubjectPreviewHooks hooks, QWidget* parent);

    CSubjectPreviewHooks m_hooks;
    QPushButton* m_terms = nullptr;
};

// Installs the record list's subject preview and print
// (records/list_subject_bibliography.h) and the Subject Fields and Subject
// Terms dialogs as the prompts of the subject print view, for the program's
// life: previews are modeless windows that delete themselves when closed.
void InstallSubjectBibliographyWindows();
