#include "bibliography/ui/bibliography_sheets.h"

#include <QApplication>

#include "bibliography/ui/bibliography_setup_pages.h"
#include "platform/core/ui_services.h"

bool RunBibliographySheet(BibliographySheet kind, CBibliographySettings& settings, QWidget* parent,
                          const BibliographySheetExec& exec) {
    const bool copySpecial = kind == BibliographySheet::kConfigureCopySpecial;
    CBibliographySetup_ReferenceList list;
    CBibliographySetup_Fields fields;
    CBibliographySetup_PageSetup page;
    list.SetFromSettings(settings);
    fields.SetFromSettings(settings);
    page.SetFromSettings(settings);
    page.m_bCopySpecialMode = copySpecial ? TRUE : FALSE;
    CPropertySheet sheet(copySpecial ? kCaptionConfigureCopySpecial : kCaptionConfigureBibliography, parent);
    sheet.ShowApplyButton(false);
    sheet.AddPage(&list);
    sheet.AddPage(&fields);
    sheet.AddPage(&page);
    const int result = exec ? sheet.DoModalOr(exec) : sheet.DoModal();
    if (result != IDOK) return false;
    list.GetSettings(settings);
    fields.GetSettings(settings);
    page.GetSettings(settings);
    return true;
}

void InstallBibliographySheets(BibliographySheetExec exec) {
    SetConfigureBibliographyPrompt([exec](DBDocument&, BibliographySheet kind, CBibliographySettings& settings) {
        return RunBibliographySheet(kind, settings, QApplication::activeWindow(), exec);
    });
}
