#pragma once
// The database window's bibliography sheets (no Apply button):
//   Configure Bibliography (5178): Reference List, Fields, Page Layout;
//   Configure Copy Special (5221): the same, Page Layout in copy-special
//     mode;
//   Configure Subject Bibliography (5199): Reference List, Fields, Page
//     Layout, Subject Bibliography.
// Each loads its pages from the settings before it runs and, on OK, has
// every page write back into them in page order.
// InstallBibliographySheets makes them the prompts of the three commands
// (records/configure_bibliography.h) and the record preview page the page
// of the preview pane's sheets (records/ui/record_preview_view.h).
//
// exec (tests) replaces the modal run: it gets the sheet shown without a
// modal loop and returns IDOK or IDCANCEL after driving it.

#include <functional>

#include "platform/ui/property_sheet.h"
#include "records/configure_bibliography.h"

using BibliographySheetExec = std::function<int(CPropertySheet&)>;

bool RunBibliographySheet(BibliographySheet kind, CBibliographySettings& settings, QWidget* parent,
                          const BibliographySheetExec& exec = {});

bool RunSubjectBibliographySheet(CSubjectBibliographySettings& settings, QWidget* parent,
                                 const BibliographySheetExec& exec = {});

void InstallBibliographySheets(BibliographySheetExec exec = {});
