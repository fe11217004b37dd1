/*
 * Carries one export choice from the stored settings through the installed prompt to the delimited
 * writer. The choice is saved as soon as the prompt accepts it, ahead of the file name dialog, and
 * the same object then supplies the format and options of the file.
 */
#include "interchange/export_marked_records.h"

#include <utility>

#include "base/option_settings.h"
#include "framework/file_locations_dialog.h"
#include "interchange/delimited_export.h"
#include "platform/core/ui_services.h"
#include "records/db_document.h"

namespace {

// Built at first use, so a prompt can be installed at whatever point of start-up. Until then it is
// an empty function, which RunExportMarkedRecords tests for.
ExportMarkedRecordsPrompt& InstalledPrompt() {
    static ExportMarkedRecordsPrompt prompt;
    return prompt;
}

const CString kDatabaseSection(profile::kDatabaseSettings);

}  // namespace

ExportMarkedRecordsPrompt SetExportMarkedRecordsPrompt(ExportMarkedRecordsPrompt prompt) {
    return std::exchange(InstalledPrompt(), std::move(prompt));
}

ExportMarkedRecordsChoice LoadExportMarkedRecordsChoice() {
    ExportMarkedRecordsChoice choice;
    const int type = ui::Profile().GetInt(kDatabaseSection, kExportTypeEntry).value_or(kFormatTypeComma);
    choice.formatType = type >= kFormatTypeComma && type <= kFormatTypeCustom ? type : kFormatTypeComma;
    // Loaded for each type, because StoreExportMarkedRecordsChoice writes it back each time; left
    // unset, a comma export would overwrite the stored custom format.
    choice.customFormat = LoadCustomExportFormat();
    choice.effectiveFormat = choice.formatType == kFormatTypeComma ? kCommaDelimited
                             : choice.formatType == kFormatTypeTab ? kTabDelimited
                                                                   : choice.customFormat;
    choice.options = LoadCustomExportOptions();
    return choice;
}

void StoreExportMarkedRecordsChoice(ExportMarkedRecordsChoice& choice) {
    // effectiveFormat is not stored: loading derives it again from the type and the custom format.
    ui::Profile().WriteInt(kDatabaseSection, kExportTypeEntry, choice.formatType);
    SaveCustomExportFormat(choice.customFormat);
    SaveCustomExportOptions(choice.options);
}

int RunExportMarkedRecords(DBDocument& doc) {
    // A copy: the prompt may install another while it runs.
    const ExportMarkedRecordsPrompt prompt = InstalledPrompt();
    if (!prompt)
        return -1;
    ExportMarkedRecordsChoice choice = LoadExportMarkedRecordsChoice();
    if (!prompt(doc, choice))
        return -1;
    StoreExportMarkedRecordsChoice(choice);
    AfxMessageBox(kMsgExportDropsStyles, MB_OK);
    CFileDialog dialog(FALSE, "txt", kExportFileName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kExportFileFilter);
    if (dialog.DoModal() != IDOK || dialog.GetPathName().empty())
        return -1;
    // The format goes out as the prompt left it, not derived again from formatType.
    return WriteDelimitedFile(&doc, dialog.GetPathName(), choice.effectiveFormat, choice.options);
}

void InstallExportMarkedRecords() {
    SetExportMarkedRecordsCommand([](DBDocument& doc) { RunExportMarkedRecords(doc); });
}
