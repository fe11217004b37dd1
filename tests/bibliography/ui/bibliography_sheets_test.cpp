// Configure Bibliography and Configure Copy Special over a database: OK
// stores and Cancel does not; copy-special mode; the pages' range checks; a
// style picked on the Reference List page; the Fields page's short form and
// Select Fields; the Subject page's texts and style bits; the Preview Pane
// page. Screenshots of Configure Bibliography's pages go to
// <build>/screenshots.

#include "bibliography/ui/bibliography_sheets.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include "bibliography/ui/bibliography_setup_pages.h"
#include "formatting/output_style_doc.h"
#include "framework/file_locations_recent.h"
#include "framework/ui/qt_text.h"
#include "framework/ui/select_fields_dlg.h"
#include "platform/ui/styled_text_control.h"
#include "records/configure_bibliography.h"
#include "storage/ui/styled_text_exchange.h"
#include "tests/formatting/style_test_app.h"
#include "tests/records/records_fixture.h"

namespace {

// Drives the real setup pages as a user would and then reads the settings back from the database.
// SetUp saves two output styles to files, makes the first the one recent style and opens a
// database. Run hands a lambda to the sheet as its user: it edits controls, ends the sheet with
// accept or reject and returns the result. Stored then loads what was written, so the checks do
// not rest on page state. The Subject and Preview Pane tests skip Run and put a page with its own
// settings into a bare property sheet.
class BibliographySheetsTest : public rectest::RecordsTest {
protected:
    // MakeStyle creates its documents through m_pOutputStyleTemplate and casts them to
    // COutputStyleDoc, so that class has to be registered here.
    void AddTemplateClasses(CAppTemplateClasses& classes) override {
        classes.outputStyle = RUNTIME_CLASS(COutputStyleDoc);
    }
    // The base class goes first because MakeStyle needs the application. With styleA the only
    // recent style, a database with no settings of its own comes up with styleA: the OK test
    // expects its path and title although nothing there picks a style.
    void SetUp() override {
        RecordsTest::SetUp();
        // The two styles differ in title and hanging indent, so a test can tell which one was
        // loaded. 1440 twips make one inch, which the page shows as "1.000 in".
        styleA = MakeStyle("ansi.bos", "Works Cited", 3);
        styleB = MakeStyle("Harvard.bos", "Bibliography", 1440);
        GetRecentStyles().RemoveAll();
        GetRecentStyles().Add(styleA);
        doc = Open("sheets.bdt");
        ASSERT_NE(doc, nullptr);
    }
    // The prompt and the recent styles are reached through free functions and so outlive the
    // fixture; without the reset they would reach into the next test.
    void TearDown() override {
        SetConfigureBibliographyPrompt({});
        GetRecentStyles().RemoveAll();
        RecordsTest::TearDown();
    }
    // Creates a style document without a window, sets its reference list values, saves it under
    // name and closes it. Callers get the path, and everything later comes from the saved file.
    CString MakeStyle(const CString& name, const CString& title, int hanging) {
        auto* style = dynamic_cast<COutputStyleDoc*>(
            app->OpenDocumentFileWithTemplate(nullptr, kOpenNoWindow, app->m_pOutputStyleTemplate));
        EXPECT_NE(style, nullptr);
        // ASSERT macros return void and cannot be used in a function with a result, so the failure
        // is recorded with EXPECT and the function leaves by hand with an empty path.
        if (style == nullptr) return {};
        style->m_refListSettings.m_title = title;
        style->m_refListSettings.m_nHangingIndent = hanging;
        style->m_refListSettings.m_nStart = 5;
        const CString path = File(name);
        EXPECT_TRUE(style->OnSaveDocument(path));
        style->OnCloseDocument();
        return path;
    }
    // Runs Configure Bibliography (or Copy Special) with drive as the user.
    BOOL Run(const std::function<int(CPropertySheet&)>& drive, bool copySpecial = false) {
        // Installed anew on each call, so a test can call Run twice with different users, as the
        // OK and Cancel test does. The result is true after OK and false after Cancel.
        InstallBibliographySheets(drive);
        return copySpecial ? RunConfigureCopySpecial(*doc) : RunConfigureBibliography(*doc);
    }
    // Activates the page before handing it out, as a click on its tab would. Page has to match the
    // index: 0 is the reference list, 1 the fields and 2 the page layout.
    template <class Page>
    static Page& PageOf(CPropertySheet& sheet, int index) {
        sheet.SetActivePage(index);
        return *dynamic_cast<Page*>(sheet.GetPage(index));
    }
    // Loads a new copy from the database under the Configure Bibliography id, so a comparison sees
    // what OK wrote and not a copy held by the page or the document.
    CBibliographySettings Stored() {
        CBibliographySettings s;
        doc->GetDatabase().LoadObject(s, kBibliographySettingsId);
        return s;
    }

    fmttest::AcceptProperties properties;
    CString styleA, styleB;
    DBDocument* doc = nullptr;
};

void SetText(CPropertyPage& page, int id, const char* text) { page.SetControlText(id, text); }

// Two runs over one database: the first stores size 13 through OK, the second types 20 and
// cancels, and 13 must still be there.
TEST_F(BibliographySheetsTest, OkStoresTheEditedSettingsAndCancelStoresNothing) {
    // Counts calls of the lambda. Without it, a run that showed no sheet would leave the checks
    // inside the lambda unexecuted and unnoticed.
    int shown = 0;
    ASSERT_TRUE(Run([&](CPropertySheet& sheet) {
        ++shown;
        // Checks inside these lambdas are EXPECT, since the lambda returns an int and ASSERT would
        // not compile there.
        EXPECT_EQ(sheet.windowTitle(), "Configure Bibliography");
        EXPECT_FALSE(sheet.ApplyButton().isVisible());
        EXPECT_EQ(sheet.GetPageCount(), 3);
        EXPECT_EQ(sheet.GetTabControl().tabText(0), "Reference List");
        EXPECT_EQ(sheet.GetTabControl().tabText(1), "Fields");
        EXPECT_EQ(sheet.GetTabControl().tabText(2), "Page Layout");
        auto& page = PageOf<CBibliographySetup_PageSetup>(sheet, 2);
        SetText(page, CBibliographySetup_PageSetup::IDC_SIZE, "13");
        SetText(page, CBibliographySetup_PageSetup::IDC_LEFT, "2 in");
        sheet.accept();
        return sheet.result();
    }));
    EXPECT_EQ(shown, 1);
    CBibliographySettings stored = Stored();
    EXPECT_EQ(stored.m_nFontSize, 13);
    // "2 in" was typed: 2 times 1440 twips gives 2880.
    EXPECT_EQ(stored.m_pageLayout.m_nLeftMargin, 2880);
    // Nobody touched the reference list page. Path and title come from styleA, the recent style,
    // and OK stores them along with the edits.
    EXPECT_EQ(stored.m_strStylePath, styleA);
    EXPECT_EQ(stored.m_refList.m_title.GetText(), "Works Cited");

    EXPECT_FALSE(Run([&](CPropertySheet& sheet) {
        auto& page = PageOf<CBibliographySetup_PageSetup>(sheet, 2);
        SetText(page, CBibliographySetup_PageSetup::IDC_SIZE, "20");
        sheet.reject();
        return sheet.result();
    }));
    EXPECT_EQ(Stored().m_nFontSize, 13);
}

// The cases share one database and run in order. An accepted value is stored and stays for the
// later cases, while a refused one is dropped by cancelling, so the checks after the loop find the
// last accepted value of each field.
TEST_F(BibliographySheetsTest, RangesOfThePages) {
    struct Case {
        const char* what;
        int page;
        int id;
        const char* text;
        bool accepted;
    };
    using RL = CBibliographySetup_ReferenceList;
    using PS = CBibliographySetup_PageSetup;
    // Start takes 32767, the largest signed 16-bit value, but neither 0 nor 40000. The same
    // "-0.5in" is accepted as a hanging indent and refused as a first line indent. Size 13 passes
    // where 1 and 100 fail, and a top margin may be zero but not 8.5 inches.
    const Case cases[] = {
        {"start 0", 0, RL::IDC_START, "0", false},
        {"start 40000", 0, RL::IDC_START, "40000", false},
        {"start 32767", 0, RL::IDC_START, "32767", true},
        {"hanging -0.5in", 0, RL::IDC_HANGING, "-0.5in", true},
        {"first line -0.5in", 0, RL::IDC_FIRST_LINE, "-0.5in", false},
        {"size 100", 2, PS::IDC_SIZE, "100", false},
        {"size 13", 2, PS::IDC_SIZE, "13", true},
        {"size 1", 2, PS::IDC_SIZE, "1", false},
        {"margin 8.5in", 2, PS::IDC_TOP, "8.5in", false},
        {"margin 0", 2, PS::IDC_TOP, "0 in", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages pile up across cases. Clearing them ties the check for an empty list to the
        // current case.
        ui.messages.Clear();
        bool stillOpen = false;
        Run([&](CPropertySheet& sheet) {
            sheet.SetActivePage(c.page);
            SetText(*sheet.GetPage(c.page), c.id, c.text);
            sheet.accept();
            // A refused value keeps the sheet open after accept. It must then be rejected, or the
            // sheet would still be up when the next case starts.
            stillOpen = sheet.isVisible();
            if (stillOpen) sheet.reject();
            return sheet.result();
        });
        EXPECT_EQ(stillOpen, !c.accepted);
        // Refusal and warning go together: a refused value brings a message, an accepted one
        // brings none.
        EXPECT_EQ(ui.messages.Messages().empty(), c.accepted);
    }
    const CBibliographySettings stored = Stored();
    // Half an inch is 720 twips, and the sign survives storing.
    EXPECT_EQ(stored.m_refList.m_nHangingIndent, -720);
    EXPECT_EQ(stored.m_refList.m_nStart, 32767);
    EXPECT_EQ(stored.m_nFontSize, 13);
    EXPECT_EQ(stored.m_pageLayout.m_nTopMargin, 0);
}

// Margins and page numbering are disabled in this mode, but their stored values must pass through
// OK unchanged instead of being reset.
TEST_F(BibliographySheetsTest, CopySpecialDisablesAndKeepsMarginsAndPageNumbers) {
    CCitationSettings mine;
    mine.m_strStylePath = styleA;
    mine.m_pageLayout.m_nLeftMargin = 2000;
    mine.m_pageLayout.m_bPageNumbers = 0;
    mine.m_pageLayout.m_nFirstPageNumber = 7;
    // The settings are put in place before the sheet opens, so the left margin of 2000, the
    // switched-off page numbers and the first page 7 have to travel through the disabled controls.
    doc->SetCopySpecialSettings(mine);
    ASSERT_TRUE(Run(
        [&](CPropertySheet& sheet) {
            EXPECT_EQ(sheet.windowTitle(), "Configure Copy Special");
            auto& page = PageOf<CBibliographySetup_PageSetup>(sheet, 2);
            using PS = CBibliographySetup_PageSetup;
            for (int id : {PS::IDC_LEFT, PS::IDC_RIGHT, PS::IDC_TOP, PS::IDC_BOTTOM, PS::IDC_NUMBER_PAGES,
                           PS::IDC_FIRST_PAGE, PS::IDC_SUPPRESS_FIRST, PS::IDC_NUMBER_ALIGNMENT,
                           PS::IDC_NUMBER_LOCATION})
                EXPECT_FALSE(page.GetDlgItem(id)->isEnabled()) << id;
            EXPECT_TRUE(page.GetDlgItem(PS::IDC_FONT)->isEnabled());
            EXPECT_TRUE(page.GetDlgItem(PS::IDC_SIZE)->isEnabled());
            // One enabled value is changed, so that the check on size 12 proves OK really wrote
            // the settings.
            SetText(page, PS::IDC_SIZE, "12");
            sheet.accept();
            return sheet.result();
        },
        true));
    CCitationSettings stored;
    // Copy Special is stored under its own id, so Stored, which reads the Configure Bibliography
    // object, would be the wrong place to look.
    ASSERT_TRUE(doc->GetDatabase().LoadObject(stored, kCopySpecialSettingsId));
    EXPECT_EQ(stored.m_nFontSize, 12);
    EXPECT_EQ(stored.m_pageLayout.m_nLeftMargin, 2000);
    EXPECT_EQ(stored.m_pageLayout.m_bPageNumbers, 0);
    EXPECT_EQ(stored.m_pageLayout.m_nFirstPageNumber, 7);
}

// Picking a style overwrites the title and indent that came from styleA; a failed pick afterwards
// must leave the good one in force.
TEST_F(BibliographySheetsTest, AStylePickedOnTheReferenceListPageReplacesItsValues) {
    GetRecentStyles().Add(styleB);
    ASSERT_TRUE(Run([&](CPropertySheet& sheet) {
        auto& list = PageOf<CBibliographySetup_ReferenceList>(sheet, 0);
        QComboBox& combo = list.StyleCombo();
        EXPECT_EQ(combo.count(), 2);
        // Found by part of its text and not by index, so the test does not depend on the order of
        // the recent styles.
        const int item = combo.findText(QStringLiteral("Harvard"), Qt::MatchContains);
        EXPECT_GE(item, 0);
        combo.setCurrentIndex(item);
        // Selecting an item from code does not emit QComboBox's activated signal, so the handler
        // is called here with the item's text.
        list.OnStyleChosen(FromQString(combo.itemText(item)));
        CStyledString title;
        auto* titleEdit = dynamic_cast<CStyledTextControl*>(list.GetDlgItem(CBibliographySetup_ReferenceList::IDC_TITLE));
        EXPECT_NE(titleEdit, nullptr);
        // The title is a styled text control, so it is read through the styled text exchange and
        // compared by its plain text.
        if (titleEdit != nullptr) GetControlStyledText(*titleEdit, title);
        EXPECT_EQ(title.GetText(), "Bibliography");
        EXPECT_EQ(list.GetControlText(CBibliographySetup_ReferenceList::IDC_HANGING), "1.000 in");
        // A file that is not there: refused with the warning, nothing loaded.
        list.OnStyleChosen(File("missing.bos"));
        // Nothing clears the messages in this test, so a count of one also shows that picking the
        // existing style raised no warning.
        EXPECT_EQ(ui.messages.Messages().size(), 1u);
        EXPECT_EQ(list.m_strStylePath, styleB);
        sheet.accept();
        return sheet.result();
    }));
    const CBibliographySettings stored = Stored();
    EXPECT_EQ(stored.m_strStylePath, styleB);
    EXPECT_EQ(stored.m_refList.m_title.GetText(), "Bibliography");
    EXPECT_EQ(stored.m_refList.m_nHangingIndent, 1440);
    // Saving the page put its style first among the recent styles.
    EXPECT_EQ(GetRecentStyles()[0], styleB);
}

// Record numbers start on, Notes is switched off by its box, and the Select Fields dialog then
// picks fields 4 and 43. Boxes and short form must agree afterwards, and the record numbers must
// survive a dialog that does not list them.
TEST_F(BibliographySheetsTest, TheShortFormFollowsTheShowBoxesAndSelectFieldsKeepsRecordNumbers) {
    CBibliographySettings mine;
    mine.m_strStylePath = styleA;
    mine.m_fields.m_bShowRecordNumbers = 1;
    doc->SetBibliographySettings(mine);
    ASSERT_TRUE(Run([&](CPropertySheet& sheet) {
        auto& fields = PageOf<CBibliographySetup_Fields>(sheet, 1);
        using F = CBibliographySetup_Fields;
        fields.Box(F::IDC_NOTES).setChecked(false);
        // Stands in for the dialog's modal loop. Rows count from 0 and fields from 1, so field 43
        // is row 42 and field 4 is row 3.
        fields.TEST_execSelectFields = [](CSelectFieldsDlg& dialog) {
            QListWidget& list = dialog.FieldList();
            // The dialog opens with the current short form selected; without clearing it the final
            // count would not be known.
            list.clearSelection();
            list.item(43 - 1)->setSelected(true);  // Abstract
            list.item(4 - 1)->setSelected(true);
            dialog.accept();
            return int(dialog.result());
        };
        fields.OnSelectFields();
        // Stays checked although the dialog returned only fields 4 and 43.
        EXPECT_TRUE(fields.Box(F::IDC_RECORD_NUMBERS).isChecked());
        EXPECT_FALSE(fields.Box(F::IDC_NOTES).isChecked());
        EXPECT_TRUE(fields.Box(F::IDC_ABSTRACT).isChecked());
        sheet.accept();
        return sheet.result();
    }));
    const CBibliographyFieldSettings stored = Stored().m_fields;
    EXPECT_EQ(stored.m_bShowRecordNumbers, 1);
    EXPECT_EQ(stored.m_bShowNotes, 0);
    EXPECT_EQ(stored.m_bShowAbstract, 1);
    // Record numbers sit in the set as member 0, next to the real fields 4 and 43, which makes the
    // count of three below.
    EXPECT_TRUE(stored.m_shortFormFields.Contains(0));
    EXPECT_TRUE(stored.m_shortFormFields.Contains(4));
    EXPECT_TRUE(stored.m_shortFormFields.Contains(43));
    EXPECT_FALSE(stored.m_shortFormFields.Contains(42));
    EXPECT_EQ(stored.m_shortFormFields.GetCount(), 3);
}

// The term style goes in as 0x107. The page has boxes for the bits 0x1, 0x2 and 0x4 only, so 0x100
// is gone when the settings are read back and 0x7 remains.
TEST_F(BibliographySheetsTest, TheSubjectPageShowsParagraphMarksAndKeepsTheThreeStyleBits) {
    CSubjectBibliographySettings settings;
    settings.m_subject.m_termStyle = 0x1 | 0x2 | 0x4 | 0x100;
    settings.m_subject.m_countStyle = 0x2;
    // Declared before the sheet so that it outlives it; the page is still asked for its settings
    // after the sheet has closed.
    CBibliographySetup_Subject page;
    page.SetFromSettings(settings);
    CPropertySheet sheet(CString("Subject"));
    sheet.AddPage(&page);
    ASSERT_EQ(sheet.DoModalOr([&](CPropertySheet& s) {
        CStyledTextControl& after = page.TextAfterEdit();
        // Each carriage return in the stored text is shown as ^p, and the two marks turn back into
        // "\r\r" when the page is read.
        EXPECT_EQ(FromQString(after.toPlainText()), "^p^p");
        EXPECT_TRUE(page.GetDlgItemAs<QCheckBox>(CBibliographySetup_Subject::IDC_TERM_BOLD)->isChecked());
        EXPECT_TRUE(page.GetDlgItemAs<QCheckBox>(CBibliographySetup_Subject::IDC_TERM_UNDERLINE)->isChecked());
        EXPECT_TRUE(page.GetDlgItemAs<QCheckBox>(CBibliographySetup_Subject::IDC_COUNT_ITALIC)->isChecked());
        s.accept();
        return s.result();
    }),
              IDOK);
    CSubjectBibliographySettings back;
    page.GetSettings(back);
    EXPECT_EQ(back.m_subject.m_termStyle, 0x7);
    EXPECT_EQ(back.m_subject.m_countStyle, 0x2);
    EXPECT_EQ(back.m_subject.m_textAfter.GetText(), "\r\r");
}

// The page edits part of a full settings object: style path and show flags change, while the short
// form switch, which it does not offer, has to keep its value.
TEST_F(BibliographySheetsTest, ThePreviewPanePageEditsTheStyleAndTheFiveShowFlags) {
    CBibliographySettings settings;
    settings.m_strStylePath = styleA;
    settings.m_fields.m_bUseShortForm = 1;
    CRecordPreviewPage page;
    page.SetFromSettings(settings);
    CPropertySheet sheet(CString("Preview"));
    sheet.AddPage(&page);
    // Queued before the sheet runs, because OnBrowse asks for a file and takes this path as the
    // answer.
    ui.prompts.QueuePath(styleB);
    ASSERT_EQ(sheet.DoModalOr([&](CPropertySheet& s) {
        page.OnBrowse();
        page.GetDlgItemAs<QCheckBox>(CBibliographySetup_Fields::IDC_KEYWORDS)->setChecked(true);
        s.accept();
        return s.result();
    }),
              IDOK);
    // Starts as a copy of the input, so a field the page leaves alone keeps its old value and one
    // it wrongly clears shows up.
    CBibliographySettings back = settings;
    page.GetSettings(back);
    EXPECT_EQ(back.m_strStylePath, styleB);
    EXPECT_EQ(back.m_fields.m_bShowKeywords, 1);
    EXPECT_EQ(back.m_fields.m_bUseShortForm, 1);
}

TEST_F(BibliographySheetsTest, ScreenshotsOfConfigureBibliography) {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(folder);
    Run([&](CPropertySheet& sheet) {
        // In page order: the loop uses the same index for the page and its file name.
        const char* names[] = {"configure_bibliography_reference_list.png", "configure_bibliography_fields.png",
                               "configure_bibliography_page_layout.png"};
        for (int i = 0; i < 3; ++i) {
            sheet.SetActivePage(i);
            // Lets the newly activated page lay itself out and paint before it is grabbed.
            QCoreApplication::processEvents();
            EXPECT_TRUE(sheet.grab().save(folder + QStringLiteral("/") + QString::fromLatin1(names[i])));
        }
        // Cancelled, so taking pictures stores nothing; the result of Run is ignored for that
        // reason.
        sheet.reject();
        return sheet.result();
    });
}

}  // namespace
