/*
 * Runs the bibliography property sheets over a caller's settings object and installs them as the
 * prompts behind the configure commands. Both public run functions go through RunSheet, which
 * loads the pages, shows the sheet and copies the pages back only on OK, so a cancelled sheet
 * leaves the settings as they were. Installation also registers a factory that wraps the record
 * preview page behind IPreviewPage.
 */
#include "bibliography/ui/bibliography_sheets.h"

#include <QApplication>

#include "bibliography/ui/bibliography_setup_pages.h"
#include "platform/core/ui_services.h"
#include "records/ui/record_preview_view.h"

namespace {

// The record preview page for the preview pane's sheets.
class PreviewPage : public IPreviewPage {
public:
    explicit PreviewPage(const CBibliographySettings& settings) { m_page.SetFromSettings(settings); }
    CPropertyPage& Page() override { return m_page; }
    void GetSettings(CBibliographySettings& settings) override { m_page.GetSettings(settings); }

private:
    CRecordPreviewPage m_page;
};

// The sheet of the three common pages, and subject's page after them when
// given; on OK every page writes back into settings in page order.
bool RunSheet(UINT caption, bool copySpecial, CBibliographySettings& settings, CSubjectBibliographySettings* subject,
              QWidget* parent, const BibliographySheetExec& exec) {
    // The pages are locals declared before the sheet, which is given only their addresses, so they
    // are destroyed after it.
    CBibliographySetup_ReferenceList list;
    CBibliographySetup_Fields fields;
    CBibliographySetup_PageSetup page;
    CBibliographySetup_Subject subjectPage;
    list.SetFromSettings(settings);
    fields.SetFromSettings(settings);
    page.SetFromSettings(settings);
    // This has to be set before the sheet runs, since the page reads the mode when it is first
    // shown.
    page.m_bCopySpecialMode = copySpecial ? TRUE : FALSE;
    CPropertySheet sheet(caption, parent);
    sheet.ShowApplyButton(false);
    sheet.AddPage(&list);
    sheet.AddPage(&fields);
    sheet.AddPage(&page);
    if (subject != nullptr) {
        subjectPage.SetFromSettings(*subject);
        sheet.AddPage(&subjectPage);
    }
    const int result = exec ? sheet.DoModalOr(exec) : sheet.DoModal();
    if (result != IDOK) return false;
    // The writes follow page order, so where two pages set the same value the later page wins.
    list.GetSettings(settings);
    fields.GetSettings(settings);
    page.GetSettings(settings);
    if (subject != nullptr) subjectPage.GetSettings(*subject);
    return true;
}

}  // namespace

bool RunBibliographySheet(BibliographySheet kind, CBibliographySettings& settings, QWidget* parent,
                          const BibliographySheetExec& exec) {
    const bool copySpecial = kind == BibliographySheet::kConfigureCopySpecial;
    return RunSheet(copySpecial ? kCaptionConfigureCopySpecial : kCaptionConfigureBibliography, copySpecial,
                    settings, nullptr, parent, exec);
}

bool RunSubjectBibliographySheet(CSubjectBibliographySettings& settings, QWidget* parent,
                                 const BibliographySheetExec& exec) {
    // The one object is passed twice: as the common settings for the first three pages and as the
    // subject settings for the fourth.
    return RunSheet(kCaptionConfigureSubjectBibliography, false, settings, &settings, parent, exec);
}

void InstallBibliographySheets(BibliographySheetExec exec) {
    // Each prompt keeps its own copy of exec, so the prompts stay usable after this function
    // returns.
    SetConfigureBibliographyPrompt([exec](DBDocument&, BibliographySheet kind, CBibliographySettings& settings) {
        return RunBibliographySheet(kind, settings, QApplication::activeWindow(), exec);
    });
    SetConfigureSubjectBibliographyPrompt([exec](DBDocument&, CSubjectBibliographySettings& settings) {
        return RunSubjectBibliographySheet(settings, QApplication::activeWindow(), exec);
    });
    // The preview page of Configure Preview Pane and Configure Record List.
    SetPreviewPageFactory([](const CBibliographySettings& settings) -> std::unique_ptr<IPreviewPage> {
        return std::make_unique<PreviewPage>(settings);
    });
}
