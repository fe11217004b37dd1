// Export Marked Records in the whole program (offscreen): enabled only with
// marked records, reached by the Database menu and by its command id; the
// sheet, message 5157 and the Save As prompt in turn; the exported file's
// bytes, the settings stored in their archive forms, Cancel at each step,
// a file that cannot be made; and screenshots of both pages.
#include <QAbstractButton>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <fstream>
#include <iterator>
#include <map>

#include "framework/ui/select_fields_dlg.h"
#include "interchange/delimited_export.h"
#include "interchange/export_marked_records.h"
#include "platform/core/fault_file_system.h"
#include "interchange/ui/delimited_format_pages.h"
#include "platform/core/ui_services.h"
#include "storage/db/workform.h"
#include "tests/records/ui/record_window_fixture.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/ui/dialog_fit.h"

namespace {

using Fields = std::map<int, std::string>;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Source {
    int workform;
    long number;
    Fields fields;
};

class ExportMarkedRecordsTest : public rectest::RecordWindowTest {
protected:
    void SetUp() override {
        rectest::RecordWindowTest::SetUp();
        if (IsSkipped()) return;
        StartProgram();
        path = dir.File("export.bdt");
        MakeRecords({{0, 10, {{1, "Smith, J."}, {4, "A \"quoted\" title"}, {7, "1999"}}},
                     {0, 20, {{1, "Second"}}},
                     {3, 30, {{1, "Doe"}, {4, "Line\r\nbreak"}}}});
        frame = OpenWindow(path);
        ASSERT_NE(frame, nullptr);
        Frame().MdiArea().setActiveSubWindow(frame);
        doc = frame->GetDBDocument();
        Settle();
    }
    void TearDown() override {
        SetExportMarkedRecordsCommand({});
        SetExportMarkedRecordsPrompt({});
        rectest::RecordWindowTest::TearDown();
    }

    void MakeRecords(const std::vector<Source>& records) {
        DBDatabase db;
        db.SetPathName(path);
        db.Create();
        ASSERT_TRUE(db.Open(CFile::modeReadWrite | CFile::shareExclusive));
        for (const Source& s : records) {
            DBRecord r;
            r.m_bAutoDelete = false;
            r.SetDatabase(&db);
            r.SetWorkformID(s.workform);
            r.SetRecordNumber(s.number);
            for (const auto& [n, text] : s.fields) r.SetField(n, CStyledString(CString(text)));
            const LONG id = db.GetFreeRecordNumber();
            db.AddRecord(r, id);
            ids.push_back(id);
        }
        db.Commit();
        db.Close();
    }
    void Mark(std::initializer_list<int> which) {
        for (int i : which) doc->GetDatabase().GetMarkedRecords().Add(ids.at(static_cast<std::size_t>(i)));
        doc->UpdateAllViews(nullptr, kHintMarkedSetChanged);
        Settle();
    }
    // The Database menu's Export Marked Records, updated as when the menu
    // opens.
    QAction* Item() {
        QAction* action =
            rectest::FindMenuItem(Frame().FindMenuBarMenu(QStringLiteral("&Database")), cmd::ID_DB_EXPORT_MARKED);
        if (action != nullptr) Frame().Router().UpdateCommand(cmd::ID_DB_EXPORT_MARKED);
        return action;
    }
    // The Save As prompt answers with file (empty: Cancel).
    void AnswerSaveAs(const CString& file) {
        app->FilePrompts().TEST_exec = [this, file](QFileDialog& dialog) {
            ++saveAsPrompts;
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(dialog.defaultSuffix(), "txt");
            EXPECT_EQ(dialog.nameFilters(), QStringList{QStringLiteral("Text File (*.txt)")});
            EXPECT_TRUE(dialog.selectedFiles().value(0).endsWith("untitled.txt"));
            if (file.empty()) return int(QDialog::Rejected);
            dialog.selectFile(QString::fromStdString(file));
            return int(QDialog::Accepted);
        };
    }
    std::optional<std::vector<BYTE>> Stored(const char* entry) {
        return ui::Profile().GetBinary("Database Settings", entry);
    }

    CString path;
    std::vector<LONG> ids;
    DBQuickSearchFrame* frame = nullptr;
    DBDocument* doc = nullptr;
    int saveAsPrompts = 0;
};

// The line of one record under the custom format of the first test: '|'
// between columns, every column in double quotes, a quote inside a field
// as an apostrophe, all 45 fields, only fields 1 and 4 filled.
std::string CustomLine(const char* workform, const char* number, const Fields& fields) {
    std::string line = std::string("\"") + workform + "\"|\"" + number + "\"";
    for (int n = 1; n <= 45; ++n) {
        std::string text = (n == 1 || n == 4) && fields.count(n) != 0 ? fields.at(n) : std::string();
        for (char& c : text)
            if (c == '"') c = '\'';
        line += "|\"" + text + "\"";
    }
    return line + "\r\n";
}

TEST_F(ExportMarkedRecordsTest, FromTheMenuTheSheetTheMessageAndSaveAsWriteTheMarkedRecords) {
    // Nothing marked: disabled.
    QAction* item = Item();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "&Export Marked Records...");
    InstallExportMarkedRecordsSheet([](CPropertySheet& sheet) {
        ADD_FAILURE() << "no sheet expected";
        return sheet.result();
    });
    EXPECT_FALSE(Item()->isEnabled());
    Mark({0, 2});
    ASSERT_TRUE(Item()->isEnabled());

    QtSelectFieldsPrompt fields;
    fields.TEST_exec = [](CSelectFieldsDlg& dlg) {
        dlg.FieldList().clearSelection();
        dlg.FieldList().item(0)->setSelected(true);
        dlg.FieldList().item(3)->setSelected(true);
        dlg.accept();
        return int(QDialog::Accepted);
    };
    int shown = 0;
    InstallExportMarkedRecordsSheet([&](CPropertySheet& sheet) {
        ++shown;
        auto* format = dynamic_cast<CDelimitedFormatPage*>(sheet.GetPage(0));
        auto* data = dynamic_cast<CDelimitedExportPage*>(sheet.GetPage(1));
        if (format == nullptr || data == nullptr) return int(IDCANCEL);
        // Nothing stored yet: Comma, all fields, with definitions.
        EXPECT_EQ(format->FormatCombo().currentText(), "Comma Delimited");
        rectest::SaveShot(sheet, "export_marked_records_format.png");
        bxtest::ExpectNothingClipped(sheet, "Delimited Format");
        format->SeparatorRadio(3).click();
        format->OtherSeparatorEdit().setFocus();
        QTest::keyClicks(&format->OtherSeparatorEdit(), "|");
        sheet.SetActivePage(1);
        QCoreApplication::processEvents();
        EXPECT_TRUE(data->AllFieldsRadio().isChecked());
        EXPECT_TRUE(data->DefinitionsBox().isChecked());
        data->SelectedFieldsRadio().click();
        data->SelectFieldsButton().click();
        data->DefinitionsBox().click();
        rectest::SaveShot(sheet, "export_marked_records_data.png");
        bxtest::ExpectNothingClipped(sheet, "Exported Data");
        sheet.accept();
        return sheet.result();
    });
    const CString out = dir.File("marked.txt");
    AnswerSaveAs(out);
    item->trigger();
    Settle();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(saveAsPrompts, 1);
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral(
                            "All Styles, including superscript and subscript, are removed from the exported text.")});
    EXPECT_EQ(ReadAll(out), CustomLine("A", "10", {{1, "Smith, J."}, {4, "A \"quoted\" title"}}) +
                                CustomLine("D", "30", {{1, "Doe"}, {4, "Line\r\nbreak"}}));

    // The settings in their archive forms.
    EXPECT_EQ(ui::Profile().GetInt("Database Settings", "Export Type"), std::optional<int>(2));
    EXPECT_EQ(Stored("Custom Export Format"),
              (std::vector<BYTE>{'|', '\r', 1, 0, 0, 0, '"', '\'', 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(Stored("Custom Export Options"), (std::vector<BYTE>{1, 0, 0, 0, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ExportMarkedRecordsTest, ByItsCommandIdTheStoredSettingsReturnAndTheTabPresetIsWritten) {
    // Settings as an earlier export left them: Custom with '|', only field
    // 1, no definitions.
    CDelimitedFormat custom = kCommaDelimited;
    custom.fieldSeparator = '|';
    SaveCustomExportFormat(custom);
    CDelimitedExportOptions options;
    options.selectedFieldsOnly = TRUE;
    options.fields.Add(1);
    options.exportWorkformDefinitions = TRUE;
    SaveCustomExportOptions(options);
    ui::Profile().WriteInt("Database Settings", "Export Type", kFormatTypeCustom);
    Mark({1});
    InstallExportMarkedRecordsSheet([&](CPropertySheet& sheet) {
        auto* format = dynamic_cast<CDelimitedFormatPage*>(sheet.GetPage(0));
        auto* data = dynamic_cast<CDelimitedExportPage*>(sheet.GetPage(1));
        if (format == nullptr || data == nullptr) return int(IDCANCEL);
        EXPECT_EQ(format->FormatCombo().currentText(), "Custom");
        EXPECT_EQ(format->OtherSeparatorEdit().text(), "|");
        format->FormatCombo().setCurrentIndex(kFormatTypeTab);
        sheet.SetActivePage(1);
        EXPECT_TRUE(data->SelectedFieldsRadio().isChecked());
        EXPECT_TRUE(data->DefinitionsBox().isChecked());
        sheet.accept();
        return sheet.result();
    });
    const CString out = dir.File("tab.txt");
    AnswerSaveAs(out);
    EXPECT_TRUE(Frame().Router().OnCommand(cmd::ID_DB_EXPORT_MARKED));
    Settle();

    // One definition row per workform, then the record in the Tab preset:
    // its workform's own fields, only field 1 filled.
    const CWorkformList& list = GetWorkformList();
    std::string expected;
    for (int i = 0; i < list.GetCount(); ++i) expected += MakeWorkformDefinitionRow(list.GetAt(i));
    expected += "A\t20";
    BYTE numbers[kWorkformFieldCount + 1] = {};
    list.FindByID(0).GetFieldNumbers(numbers);
    for (int i = 0; numbers[i] != 0; ++i) expected += numbers[i] == 1 ? "\tSecond" : "\t";
    expected += "\r\n";
    EXPECT_EQ(ReadAll(out), expected);
    EXPECT_EQ(ui::Profile().GetInt("Database Settings", "Export Type"), std::optional<int>(kFormatTypeTab));
    EXPECT_EQ(LoadCustomExportFormat(), custom) << "the custom format stays as it was";
}

TEST_F(ExportMarkedRecordsTest, CancelAtEachStepAndAFileThatCannotBeMade) {
    Mark({0});
    int shown = 0;
    bool ok = false;
    InstallExportMarkedRecordsSheet([&](CPropertySheet& sheet) {
        ++shown;
        auto* format = dynamic_cast<CDelimitedFormatPage*>(sheet.GetPage(0));
        if (format != nullptr) format->FormatCombo().setCurrentIndex(kFormatTypeTab);
        if (ok) sheet.accept();
        else sheet.reject();
        return sheet.result();
    });
    AnswerSaveAs(dir.File("never.txt"));
    // Cancel of the sheet: nothing stored, asked or written.
    Frame().Router().OnCommand(cmd::ID_DB_EXPORT_MARKED);
    Settle();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(saveAsPrompts, 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(ui::Profile().GetInt("Database Settings", "Export Type").has_value());

    // Cancel of Save As: the settings stay stored, no file.
    ok = true;
    AnswerSaveAs({});
    Frame().Router().OnCommand(cmd::ID_DB_EXPORT_MARKED);
    Settle();
    EXPECT_EQ(saveAsPrompts, 1);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(ui::Profile().GetInt("Database Settings", "Export Type"), std::optional<int>(kFormatTypeTab));
    EXPECT_FALSE(CFile::Exists(dir.File("never.txt")));

    // A folder that is not there: the failure is reported, nothing written.
    messages.clear();
    AnswerSaveAs(dir.File("missing/out.txt"));
    Frame().Router().OnCommand(cmd::ID_DB_EXPORT_MARKED);
    Settle();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].contains("out.txt")) << messages[1].toStdString();
    EXPECT_FALSE(CFile::Exists(dir.File("missing/out.txt")));

    // A write error ends the export at that record and is reported: the
    // definition rows and the first record stay, nothing after them.
    Mark({1, 2});
    messages.clear();
    const CString full = dir.File("full.txt");
    AnswerSaveAs(full);
    {
        CFaultFileSystem faults(GetFileSystem());
        CFileSystemScope scope(faults);
        faults.FailWrite(3, ENOSPC);
        Frame().Router().OnCommand(cmd::ID_DB_EXPORT_MARKED);
        Settle();
    }
    ASSERT_EQ(messages.size(), 2u);
    const std::string written = ReadAll(full);
    const std::size_t firstLine = written.find("A\t10\t");
    ASSERT_NE(firstLine, std::string::npos);
    EXPECT_EQ(written.find("\r\n", firstLine) + 2, written.size()) << "only the first record's line";

    // The pass runs under the progress caption 5154; Cancel there stops the
    // export with the lines written so far kept.
    messages.clear();
    const CString cancelled = dir.File("cancelled.txt");
    AnswerSaveAs(cancelled);
    bxtest::ScriptedProgressFactory progress;
    {
        bxtest::ScopedProgress scope(progress);
        progress.CancelAtStep(2);
        Frame().Router().OnCommand(cmd::ID_DB_EXPORT_MARKED);
        Settle();
    }
    EXPECT_EQ(progress.Last().caption, "Exporting Marked Records...");
    EXPECT_TRUE(progress.Last().cancelled);
    // Cancelled after the second record: the first two lines stay.
    const std::string kept = ReadAll(cancelled);
    EXPECT_NE(kept.find("\nA\t10\t"), std::string::npos);
    EXPECT_NE(kept.find("\nA\t20\tSecond"), std::string::npos);
    EXPECT_EQ(kept.find("\nD\t30\t"), std::string::npos);
    EXPECT_EQ(kept.substr(kept.size() - 2), "\r\n");

    // Clear Marked Set disables the command again.
    EXPECT_TRUE(Frame().Router().OnCommand(cmd::ID_DB_CLEAR_MARKED));
    Settle();
    EXPECT_FALSE(Item()->isEnabled());
}

}  // namespace
