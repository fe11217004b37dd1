// The sheet "Export Marked Records" as a user meets it (offscreen): the
// Delimited Format page's combo, radios, edits and checks with what each
// keeps or drops, message 4118, the Exported Data page with the Selected
// Fields dialog, and what OK gives back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "framework/ui/select_fields_dlg.h"
#include "interchange/ui/delimited_format_pages.h"
#include "platform/core/ui_services.h"
#include "platform/ui/property_sheet.h"
#include "tests/support/scripted_ui.h"

namespace {

// What a user does: replaces the edit's text by typing (an empty text
// erases it).
void Type(QLineEdit& edit, const QString& text) {
    // Focus goes to the edit first, as when a user clicks into it before typing.
    edit.setFocus();
    // Selecting the old text lets the next key replace it. The page's edits hold one character, so
    // without the selection an edit showing ";" would be full and would refuse a "|".
    edit.selectAll();
    // An empty text gives the loop below no characters to send, so erasing takes a key of its own:
    // Backspace deletes the selection.
    if (text.isEmpty())
        QTest::keyClick(&edit, Qt::Key_Backspace);
    else
        // Key events carrying the text, so that characters without a key
        // of their own arrive as a keyboard with an input method sends them.
        for (QChar c : text) {
            // sendEvent delivers before it returns, so the event can live on the stack and the
            // page has reacted to one character before the next is sent.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&edit, &press);
        }
}

// Works on a copy, so the preset passed in stays as it is. WithSeparator(kCommaDelimited, '|')
// keeps the quote, replacement and check boxes of Comma and differs in the separator alone.
CDelimitedFormat WithSeparator(CDelimitedFormat format, char separator) {
    format.fieldSeparator = separator;
    return format;
}

// Runs the real sheet with message boxes recorded instead of shown. The expectations inside act
// run while the sheet is open; those on the choice come after it has closed.
class ExportSheetTest : public ::testing::Test {
protected:
    // Runs the sheet on choice; act plays the user on the format page, then
    // OK is pressed. True when the sheet closed with OK.
    bool RunWithOk(ExportMarkedRecordsChoice& choice, const std::function<void(CDelimitedFormatPage&)>& act) {
        return RunExportMarkedRecordsSheet(choice, nullptr, [&](CPropertySheet& sheet) {
            auto* page = dynamic_cast<CDelimitedFormatPage*>(sheet.GetPage(0));
            // Without the page there is nothing to act on, so the run ends as a cancelled sheet
            // and act is not called.
            if (page == nullptr) return int(IDCANCEL);
            act(*page);
            sheet.accept();
            // Refused: the sheet stays open on the page.
            return sheet.isVisible() ? int(IDCANCEL) : sheet.result();
        });
    }

    bxtest::ScriptedMessageBox messages;
    // Declared after messages, so it is destroyed first and the recorder outlives the scope that
    // refers to it.
    bxtest::ScopedMessageBox scope{messages};
};

// Each row gives the stored settings, what the user does and what must come out. The format edited
// is the one on screen when typing starts, which need not be the stored Custom.
TEST_F(ExportSheetTest, TheFormatPageKeepsOrDropsEditsAsTheComboSays) {
    const CString oneCharacter = "Please enter exactly one character.";
    // The Tab preset with ';' as separator: no quotes and '\r' as terminator. Several rows use it
    // as a Custom that is easy to tell from both presets.
    const CDelimitedFormat semicolons = WithSeparator(kTabDelimited, ';');
    // type and custom are what the sheet is opened with. The three last fields are compared only
    // when ok is true, so in the refused rows their values have no effect.
    struct Case {
        const char* name;
        int type;
        CDelimitedFormat custom;
        std::function<void(CDelimitedFormatPage&)> act;
        bool ok;
        int refusals;  // messages 4118
        int typeAfter;
        CDelimitedFormat customAfter;
        // The format to write with: the preset's own values when a preset is chosen, else the
        // custom format. In the row with Tab left alone, customAfter stays semicolons while
        // effective is kTabDelimited.
        CDelimitedFormat effective;
    } cases[] = {
        {"edits under a stored Custom survive choosing Tab and come back with Custom", kFormatTypeCustom,
         kTabDelimited,
         [](CDelimitedFormatPage& p) {
             Type(p.OtherSeparatorEdit(), ";");
             p.FormatCombo().setCurrentIndex(kFormatTypeTab);
             // Separator radios count from 0: comma, tab, '\r', then Other at 3. Tab has a radio
             // of its own, so the Other edit must be empty.
             EXPECT_TRUE(p.SeparatorRadio(1).isChecked()) << "the Tab preset is shown";
             EXPECT_EQ(p.OtherSeparatorEdit().text(), "");
             // Custom must bring back the ';' typed above, not the Tab values that were on screen
             // a moment ago.
             p.FormatCombo().setCurrentIndex(kFormatTypeCustom);
             EXPECT_TRUE(p.SeparatorRadio(3).isChecked());
             EXPECT_EQ(p.OtherSeparatorEdit().text(), ";");
         },
         true, 0, kFormatTypeCustom, semicolons, semicolons},
        {"edits under a stored preset are dropped when another entry is chosen", kFormatTypeComma, kTabDelimited,
         [](CDelimitedFormatPage& p) {
             Type(p.OtherSeparatorEdit(), ";");
             EXPECT_EQ(p.FormatCombo().currentIndex(), kFormatTypeCustom);
             // The edits began from the Comma preset, so leaving Custom here throws the ';' away
             // instead of storing it.
             p.FormatCombo().setCurrentIndex(kFormatTypeTab);
             p.FormatCombo().setCurrentIndex(kFormatTypeCustom);
             // Custom now loads the stored format, kTabDelimited: the tab radio is set and the
             // Other edit is empty.
             EXPECT_TRUE(p.SeparatorRadio(1).isChecked());
             EXPECT_EQ(p.OtherSeparatorEdit().text(), "");
         },
         true, 0, kFormatTypeCustom, kTabDelimited, kTabDelimited},
        {"typing an Other separator under Comma shows Custom and the Other radio", kFormatTypeComma, kTabDelimited,
         [](CDelimitedFormatPage& p) {
             // The edit builds on the Comma values shown, so the result is Comma with '|' and the
             // stored kTabDelimited is replaced.
             Type(p.OtherSeparatorEdit(), "|");
             EXPECT_EQ(p.FormatCombo().currentIndex(), kFormatTypeCustom);
             EXPECT_TRUE(p.SeparatorRadio(3).isChecked());
         },
         true, 0, kFormatTypeCustom, WithSeparator(kCommaDelimited, '|'), WithSeparator(kCommaDelimited, '|')},
        {"an Other terminator typed selects its radio", kFormatTypeTab, semicolons,
         [](CDelimitedFormatPage& p) {
             // The result has '\t' as separator, from the Tab preset on screen, and not the ';' of
             // the stored Custom.
             Type(p.OtherTerminatorEdit(), "#");
             EXPECT_TRUE(p.TerminatorRadio(1).isChecked());
         },
         true, 0, kFormatTypeCustom, CDelimitedFormat('\t', '#', FALSE, 0, 0, TRUE, TRUE, FALSE),
         CDelimitedFormat('\t', '#', FALSE, 0, 0, TRUE, TRUE, FALSE)},
        {"a quote typed ticks Delimit Fields with:", kFormatTypeTab, kTabDelimited,
         [](CDelimitedFormatPage& p) {
             Type(p.QuoteEdit(), "~");
             EXPECT_TRUE(p.QuoteBox().isChecked());
             EXPECT_EQ(p.FormatCombo().currentIndex(), kFormatTypeCustom);
         },
         true, 0, kFormatTypeCustom, CDelimitedFormat('\t', '\r', TRUE, '~', 0, TRUE, TRUE, FALSE),
         CDelimitedFormat('\t', '\r', TRUE, '~', 0, TRUE, TRUE, FALSE)},
        {"a check box click shows Custom", kFormatTypeTab, semicolons,
         [](CDelimitedFormatPage& p) { p.AllFieldsBox().click(); }, true, 0, kFormatTypeCustom,
         CDelimitedFormat('\t', '\r', FALSE, 0, 0, TRUE, TRUE, TRUE),
         CDelimitedFormat('\t', '\r', FALSE, 0, 0, TRUE, TRUE, TRUE)},
        {"a preset left alone is written with its own values", kFormatTypeTab, semicolons,
         [](CDelimitedFormatPage&) {}, true, 0, kFormatTypeTab, semicolons, kTabDelimited},
        {"a replacement typed under Comma shows Custom and survives a visit to the other page", kFormatTypeComma,
         semicolons,
         [](CDelimitedFormatPage& p) {
             Type(p.ReplacementEdit(), "_");
             EXPECT_EQ(p.FormatCombo().currentIndex(), kFormatTypeCustom);
             // Leaving the page and coming back must not reload the Comma preset, which would put
             // its apostrophe back in place of "_".
             p.GetParentSheet()->SetActivePage(1);
             p.GetParentSheet()->SetActivePage(0);
             EXPECT_EQ(p.ReplacementEdit().text(), "_");
         },
         true, 0, kFormatTypeCustom, CDelimitedFormat(',', '\r', TRUE, '"', '_', TRUE, TRUE, TRUE),
         CDelimitedFormat(',', '\r', TRUE, '"', '_', TRUE, TRUE, TRUE)},
        {"an Other separator survives a visit to the other page", kFormatTypeComma, kTabDelimited,
         [](CDelimitedFormatPage& p) {
             Type(p.OtherSeparatorEdit(), "|");
             p.GetParentSheet()->SetActivePage(1);
             p.GetParentSheet()->SetActivePage(0);
             // A reload of the stored Comma would show here as the comma radio with an empty Other
             // edit.
             EXPECT_EQ(p.FormatCombo().currentIndex(), kFormatTypeCustom);
             EXPECT_EQ(p.OtherSeparatorEdit().text(), "|");
         },
         true, 0, kFormatTypeCustom, WithSeparator(kCommaDelimited, '|'), WithSeparator(kCommaDelimited, '|')},
        {"an emptied quote edit with the box ticked refuses OK", kFormatTypeComma, kTabDelimited,
         [](CDelimitedFormatPage& p) {
             Type(p.QuoteEdit(), "");
             EXPECT_FALSE(p.QuoteBox().isChecked()) << "emptying the edit clears the box";
             // Emptying the edit has cleared the box, so the tick is set again to reach the state
             // under test: fields to be quoted, but no quote character.
             p.QuoteBox().click();
         },
         false, 1, kFormatTypeComma, kTabDelimited, kCommaDelimited},
        {"Other separator without its character refuses OK", kFormatTypeComma, kTabDelimited,
         [](CDelimitedFormatPage& p) { p.SeparatorRadio(3).click(); }, false, 1, kFormatTypeComma, kTabDelimited,
         kCommaDelimited},
        {"Other terminator without its character refuses OK", kFormatTypeTab, kTabDelimited,
         [](CDelimitedFormatPage& p) { p.TerminatorRadio(1).click(); }, false, 1, kFormatTypeTab, kTabDelimited,
         kTabDelimited},
        {"a character the program's text cannot hold refuses OK", kFormatTypeTab, kTabDelimited,
         [](CDelimitedFormatPage& p) { Type(p.OtherSeparatorEdit(), QString::fromUtf8("\u4e2d")); }, false, 1,
         kFormatTypeTab, kTabDelimited, kTabDelimited},
        {"leaving a bad Custom for a preset puts the combo back on Custom", kFormatTypeCustom, kTabDelimited,
         [](CDelimitedFormatPage& p) {
             p.SeparatorRadio(3).click();
             // Custom is checked before it is left. Other has no character yet, so message 4118
             // appears and the combo goes back.
             p.FormatCombo().setCurrentIndex(kFormatTypeComma);
             EXPECT_EQ(p.FormatCombo().currentIndex(), kFormatTypeCustom);
             EXPECT_TRUE(p.SeparatorRadio(3).isChecked()) << "nothing was loaded";
             // With its character supplied the format is complete and OK succeeds. That is why
             // this row expects one refusal and still ok.
             Type(p.OtherSeparatorEdit(), ";");
         },
         true, 1, kFormatTypeCustom, semicolons, semicolons},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One recorder serves all rows. Without clearing it the counts would add up, and the last
        // row would find five messages instead of one.
        messages.Clear();
        ExportMarkedRecordsChoice choice;
        choice.formatType = c.type;
        choice.customFormat = c.custom;
        const bool ok = RunWithOk(choice, c.act);
        EXPECT_EQ(ok, c.ok);
        // The count is checked on its own because the loop below passes without a look when no
        // message was recorded.
        EXPECT_EQ(messages.Messages().size(), static_cast<std::size_t>(c.refusals));
        for (const bxtest::RecordedMessage& m : messages.Messages()) {
            EXPECT_EQ(m.text, oneCharacter);
            // The mask drops the button bits of the style, leaving the icon to compare.
            EXPECT_EQ(m.style & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
        }
        // A refused sheet has nothing to give back, so the choice is not examined.
        if (!ok) continue;
        EXPECT_EQ(choice.formatType, c.typeAfter);
        EXPECT_EQ(choice.customFormat, c.customAfter);
        EXPECT_EQ(choice.effectiveFormat, c.effective);
    }
}

TEST_F(ExportSheetTest, TheFormatPageShowsEachFormatInItsControls) {
    // separator and terminator are radio indexes, not characters. The matching edit holds text
    // only when the Other radio is set, 3 for the separator and 1 for the terminator.
    struct Case {
        CDelimitedFormat format;
        int separator;
        const char* otherSeparator;
        int terminator;
        const char* otherTerminator;
        const char* quote;
        const char* replacement;
    } cases[] = {
        {kCommaDelimited, 0, "", 0, "", "\"", "'"},
        {kTabDelimited, 1, "", 0, "", "", ""},
        {CDelimitedFormat('\r', '\r', FALSE, 0, 0, FALSE, FALSE, FALSE), 2, "", 0, "", "", ""},
        {CDelimitedFormat(';', '|', TRUE, '`', 0, FALSE, TRUE, TRUE), 3, ";", 1, "|", "`", ""},
    };
    for (const Case& c : cases) {
        // The separator index differs in each row, 0 to 3, so it is enough to name the failing
        // one.
        SCOPED_TRACE(c.separator);
        ExportMarkedRecordsChoice choice;
        // Every format goes in as Custom, even those equal to a preset. The combo must then say
        // "Custom" and not recognise Comma or Tab by their values.
        choice.formatType = kFormatTypeCustom;
        choice.customFormat = c.format;
        // The callback changes nothing, so the OK that follows reads the controls back and shows
        // whether a format survives the trip through them.
        EXPECT_TRUE(RunWithOk(choice, [&](CDelimitedFormatPage& p) {
            EXPECT_EQ(p.FormatCombo().currentText(), "Custom");
            EXPECT_TRUE(p.SeparatorRadio(c.separator).isChecked());
            EXPECT_EQ(p.OtherSeparatorEdit().text(), c.otherSeparator);
            EXPECT_TRUE(p.TerminatorRadio(c.terminator).isChecked());
            EXPECT_EQ(p.OtherTerminatorEdit().text(), c.otherTerminator);
            // The format's flags are compared with FALSE first, which gives a bool to set against
            // isChecked().
            EXPECT_EQ(p.QuoteBox().isChecked(), c.format.quoteFields != FALSE);
            EXPECT_EQ(p.QuoteEdit().text(), c.quote);
            EXPECT_EQ(p.ReplacementEdit().text(), c.replacement);
            EXPECT_EQ(p.RecordNumbersBox().isChecked(), c.format.includeRecordNumber != FALSE);
            EXPECT_EQ(p.WorkformsBox().isChecked(), c.format.includeWorkform != FALSE);
            EXPECT_EQ(p.AllFieldsBox().isChecked(), c.format.allFields != FALSE);
        }));
        // Read back unchanged.
        EXPECT_EQ(choice.customFormat, c.format);
        EXPECT_EQ(choice.effectiveFormat, c.format);
    }
}

TEST_F(ExportSheetTest, TheEditsTakeOneCharacterAndThePagesHaveTheirCaptions) {
    ExportMarkedRecordsChoice choice;
    RunExportMarkedRecordsSheet(choice, nullptr, [](CPropertySheet& sheet) {
        EXPECT_EQ(sheet.windowTitle(), "Export Marked Records");
        EXPECT_FALSE(sheet.ApplyButton().isVisible());
        EXPECT_EQ(sheet.GetTabControl().tabText(0), "Delimited Format");
        EXPECT_EQ(sheet.GetTabControl().tabText(1), "Exported Data");
        auto* p = dynamic_cast<CDelimitedFormatPage*>(sheet.GetPage(0));
        if (p == nullptr) return int(IDCANCEL);
        EXPECT_EQ(p->FormatLabel().text(), "Export Format:");
        EXPECT_EQ(p->FormatCombo().count(), 3);
        for (QLineEdit* edit : {&p->OtherSeparatorEdit(), &p->OtherTerminatorEdit(), &p->QuoteEdit(),
                                &p->ReplacementEdit()}) {
            EXPECT_EQ(edit->maxLength(), 1);
            // "a" replaces whatever the edit held and fills it, so "b" finds no room and is
            // dropped.
            Type(*edit, "ab");
            EXPECT_EQ(edit->text(), "a");
        }
        return int(IDCANCEL);
    });
    // Built without a sheet, since the label and caption can be read from the page alone. The
    // import form changes the label and keeps the caption.
    CDelimitedFormatPage import(CDelimitedFormatPage::IDD_IMPORT);
    EXPECT_EQ(import.FormatLabel().text(), "Import Format:");
    EXPECT_EQ(import.GetCaption(), "Delimited Format");
}

TEST_F(ExportSheetTest, TheExportedDataPageEditsTheOptionsThroughSelectedFields) {
    QtSelectFieldsPrompt fields;
    int asked = 0;
    // Plays the user in the Selected Fields dialog. The count tells the two openings apart: the
    // first ends with OK, the second with Cancel.
    fields.TEST_exec = [&](CSelectFieldsDlg& dlg) {
        ++asked;
        if (asked == 1) {
            // The set given shows selected: field 7.
            EXPECT_TRUE(dlg.FieldList().item(6)->isSelected());
            // Drops field 7, so that the set taken over holds just the fields picked next.
            dlg.FieldList().clearSelection();
            // Rows count from 0 and fields from 1: rows 0 and 3 are fields 1 and 4.
            dlg.FieldList().item(0)->setSelected(true);
            dlg.FieldList().item(3)->setSelected(true);
            dlg.accept();
            return int(QDialog::Accepted);
        }
        // Row 10 is field 11. It is selected before the Cancel so that a dialog whose Cancel still
        // took over the selection would show up in the final set.
        dlg.FieldList().item(10)->setSelected(true);
        return int(QDialog::Rejected);
    };
    ExportMarkedRecordsChoice choice;
    // A field is set although the page starts on all fields: the set is kept apart from the radio
    // and must reach the dialog.
    choice.options.fields.Add(7);
    const bool ok = RunExportMarkedRecordsSheet(choice, nullptr, [](CPropertySheet& sheet) {
        auto* p = dynamic_cast<CDelimitedExportPage*>(sheet.GetPage(1));
        if (p == nullptr) return int(IDCANCEL);
        sheet.SetActivePage(1);
        EXPECT_TRUE(p->AllFieldsRadio().isChecked());
        EXPECT_TRUE(p->DefinitionsBox().isChecked());
        p->SelectedFieldsRadio().click();
        p->SelectFieldsButton().click();
        p->SelectFieldsButton().click();  // Cancel keeps the fields chosen
        // The box starts ticked, so one click turns the definitions off.
        p->DefinitionsBox().click();
        sheet.accept();
        return sheet.result();
    });
    ASSERT_TRUE(ok);
    // Both clicks must have opened the dialog; otherwise the check that Cancel keeps the fields
    // could pass without any Cancel.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(choice.options.selectedFieldsOnly);
    EXPECT_FALSE(choice.options.exportWorkformDefinitions);
    CFieldSet expected;
    expected.Add(1);
    expected.Add(4);
    EXPECT_EQ(choice.options.fields, expected);

    // Cancel gives nothing back.
    ExportMarkedRecordsChoice untouched;
    EXPECT_FALSE(RunExportMarkedRecordsSheet(untouched, nullptr, [](CPropertySheet& sheet) {
        auto* p = dynamic_cast<CDelimitedExportPage*>(sheet.GetPage(1));
        sheet.SetActivePage(1);
        if (p != nullptr) p->SelectedFieldsRadio().click();
        sheet.reject();
        return sheet.result();
    }));
    // The radio was switched before the Cancel, so a page that wrote straight into the choice
    // would have left this TRUE.
    EXPECT_FALSE(untouched.options.selectedFieldsOnly);
}

}  // namespace
