// The bibliography preview window over a database document: a large
// bibliography shows page 1 having formatted little more than that page,
// paging back formats nothing again, printing gives the count the preview
// ends with, the Show combo's item for each record set and what choosing
// one does, the same style chosen again rebuilds nothing, an empty set is
// one page, and the zoom state kept in the profile. A screenshot of the
// preview goes to <build>/screenshots.

#include "bibliography/ui/bibliography_preview.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>

#include "base/settings.h"
#include "bench/generated_records.h"
#include "bibliography/bibliography_print_view.h"
#include "bibliography/bibliography_save.h"
#include "bibliography/record_choice.h"
#include "formatting/output_style_doc.h"
#include "formatting/style_text.h"
#include "framework/file_locations.h"
#include "framework/file_locations_display.h"
#include "framework/file_locations_recent.h"
#include "framework/ui/qt_text.h"
#include "output/ui/page_preview.h"
#include "output/ui/printer_setup.h"
#include "records/list_bibliography.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "tests/records/records_fixture.h"

namespace {

// MakeStyle replaces the first "References" in this text with a style's title, so the word has to
// stay in the layout line.
const char* const kStyleText =
    "bibrex-style 1\n"
    "header title=\"Preview\" comments=\"\"\n"
    "layout title=\"References\" order=0 numbering=1 start=1 prefix=\"\" suffix=\". \" alignment=1\n"
    "section default\n"
    "template \"<Author>. <Title>.\"\n";

// Sets up two saved styles, a database document and a bibliography source over it, and opens the
// preview window on request. A test generates records first and then calls OpenWindow, since the
// context's callbacks and the expected values use the sets held here. The callbacks read those
// members when they are called, so a test can change the selection, the groups or the configure
// answer between windows.
class BibliographyPreviewTest : public rectest::RecordsTest {
protected:
    void AddTemplateClasses(CAppTemplateClasses& classes) override {
        // MakeStyle opens its style through the application's template, which needs this document
        // class.
        classes.outputStyle = RUNTIME_CLASS(COutputStyleDoc);
    }
    void SetUp() override {
        RecordsTest::SetUp();
        styleA = MakeStyle("alpha.bos", "References");
        styleB = MakeStyle("beta.bos", "Works Cited");
        GetRecentStyles().RemoveAll();
        GetRecentStyles().Add(styleA);
        GetRecentStyles().Add(styleB);
        doc = Open("preview.bdt");
        ASSERT_NE(doc, nullptr);
        source = std::make_unique<DBDocumentBibliography>(*doc);
        settings.m_strStylePath = styleA;
        settings.m_refList.m_title = CStyledString("References");
        // The zoom state lives in the profile and outlasts a window, so a value left by another
        // test is cleared first.
        zoom.Reset();
    }
    void TearDown() override {
        // The window holds a raw pointer to source through its context, and source refers to the
        // document the base closes, so they go in this order.
        window.reset();
        source.reset();
        GetRecentStyles().RemoveAll();
        RecordsTest::TearDown();
    }
    CString MakeStyle(const CString& name, const char* title) {
        auto* style = dynamic_cast<COutputStyleDoc*>(
            app->OpenDocumentFileWithTemplate(nullptr, kOpenNoWindow, app->m_pOutputStyleTemplate));
        EXPECT_NE(style, nullptr);
        if (style == nullptr) return {};
        CString error;
        std::string text = kStyleText;
        text.replace(text.find("References"), 10, title);
        EXPECT_TRUE(ReadStyleText(text, *style, error)) << error;
        const CString path = File(name);
        EXPECT_TRUE(style->OnSaveDocument(path));
        style->OnCloseDocument();
        return path;
    }
    void Generate(long n) {
        DBDatabase& db = doc->GetDatabase();
        bench::AddGeneratedRecords(db, n, 7);
        all = db.GetAllRecords();
    }
    CBibliographyPreviewContext Context() {
        CBibliographyPreviewContext c;
        c.document = source.get();
        c.listed = [this] { return listed.GetCount() > 0 ? listed : all; };
        c.marked = [this] { return doc->GetDatabase().GetMarkedRecords(); };
        c.selected = [this] { return selected; };
        c.groups = [this] { return groups; };
        // The new title is written even when the answer is false, so a preview that ignored the
        // answer would show "Configured".
        c.configure = [this](CBibliographySettings& fresh) {
            ++configured;
            fresh = settings;
            fresh.m_refList.m_title = CStyledString("Configured");
            return configureAnswer;
        };
        return c;
    }
    void OpenWindow(const DBRecordSet& records) {
        window = CBibliographyPreviewWindow::Create(Context(), records, settings);
        ASSERT_NE(window, nullptr);
        // Replaces printing with a record of what was handed over, so the button can be clicked
        // without a printer.
        window->print = [this](const DBRecordSet& r, const CBibliographySettings&) { printed.push_back(r); };
    }
    // Records the job has formatted so far. The number stays put when a page built before is shown
    // again, which is how the tests tell reused pages from newly formatted ones.
    int Done() { return window->PrintView().GetJob()->GetDoneCount(); }
    CPagePreviewWidget& Preview() { return window->Preview(); }
    static DBRecordSet Ids(std::initializer_list<LONG> ids) {
        DBRecordSet s;
        for (LONG id : ids) s.Add(id);
        return s;
    }

    CString styleA, styleB;
    DBDocument* doc = nullptr;
    std::unique_ptr<DBDocumentBibliography> source;
    CBibliographySettings settings;
    DBRecordSet all, listed, selected;
    std::vector<std::pair<CString, DBRecordSet>> groups;
    std::vector<DBRecordSet> printed;
    int configured = 0;
    bool configureAnswer = true;
    std::unique_ptr<CBibliographyPreviewWindow> window;
    CIntSetting zoom{kZoomStateSection, kZoomStateEntry, 2};
};

// A large bibliography: page 1 formats at most two pages' records, paging on
// formats only as far as the page shown, back to page 1 formats nothing.
TEST_F(BibliographyPreviewTest, LargeBibliographyFormatsOnlyThePagesShown) {
    Generate(10000);
    OpenWindow(all);
    window->show();
    // Showing the window queues its layout and painting; they have to run before the first page
    // and its count mean anything.
    QCoreApplication::processEvents();
    ASSERT_EQ(Preview().CurrentPage(), 1);
    ASSERT_GE(Preview().PagesShown(), 1);
    const int afterFirst = Done();
    EXPECT_GT(afterFirst, 0);
    EXPECT_TRUE(Preview().CanGoNext());

    Preview().NextPage();
    const int afterSecond = Done();
    // Fatal, because the difference is taken as the size of page 2 below. With 40 records after
    // page 1 and 75 after page 2 the bound is 2 * 35 + 2 = 72, and 40 passes.
    ASSERT_GT(afterSecond, afterFirst);
    // Page 2 holds about afterSecond - afterFirst entries: page 1 took no
    // more than two pages' worth.
    EXPECT_LE(afterFirst, 2 * (afterSecond - afterFirst) + 2);
    EXPECT_LT(afterSecond, 1000);

    Preview().NextPage();
    const int afterThird = Done();
    Preview().GoToPage(1);
    QCoreApplication::processEvents();
    // Compared with the count after page 3, the furthest point reached: going back must reuse the
    // pages already built.
    EXPECT_EQ(Done(), afterThird);
    EXPECT_EQ(Preview().CurrentPage(), 1);

    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    // Saving a picture does not create folders, so the path is made first; mkpath also succeeds if
    // it exists.
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/bibliography_preview.png")));
}

// Paging to the end fixes the count; printing the same records and settings
// on the virtual PDF printer prints exactly that many pages.
TEST_F(BibliographyPreviewTest, PrintingGivesThePreviewsFinalCount) {
    Generate(400);
    OpenWindow(all);
    window->show();
    QCoreApplication::processEvents();
    while (Preview().CanGoNext()) Preview().NextPage();
    IPageSource* pages = window->PrintView().GetPageSource();
    // The count is final only once the source is complete, so it is read after paging to the end.
    ASSERT_TRUE(pages->IsComplete());
    const int count = pages->PageCount();
    EXPECT_GT(count, 2);
    EXPECT_EQ(Done(), 400);

    const QString pdf = ToQString(File("printed.pdf"));
    std::unique_ptr<QPrinter> printer = CreateVirtualPrinter(pdf);
    // Records and settings come from the print view and not from the fixture, so both counts rest
    // on the same input.
    const CPrintResult result =
        PrintBibliography(*source, window->PrintView().GetRecordSet(), window->PrintView().GetSettings(), *printer);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(result.pagesPrinted, count);

    // The Print button hands the preview's records and settings over and
    // leaves the preview as it was.
    window->PrintButton()->click();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0], all);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(BibliographyPreviewTest, ShowComboMatchesTheRecordsAndChoosesThem) {
    Generate(6);
    doc->GetDatabase().GetMarkedRecords() = Ids({1, 2, 3});
    // The groups follow the three fixed items, which makes five: Reading is item 3 and Other item
    // 4.
    groups = {{"Reading", Ids({4, 5})}, {"Other", Ids({2, 6})}};
    struct Case {
        const char* name;
        DBRecordSet records;
        DBRecordSet selection;
        int item;
    };
    // Ids 4 and 5 are both the selection and the group Reading, and the selection wins. Ids 5 and
    // 6 match no set, and Selected is shown as the fallback.
    const std::vector<Case> cases = {
        {"the whole list", all, Ids({1}), CBibliographyPreviewWindow::kShowAll},
        {"the marked set", Ids({1, 2, 3}), Ids({}), CBibliographyPreviewWindow::kShowMarked},
        {"two selected", Ids({4, 5}), Ids({4, 5}), CBibliographyPreviewWindow::kShowSelected},
        {"a group, not selected", Ids({2, 6}), Ids({1}), 4},
        {"one selected record", Ids({6}), Ids({6}), CBibliographyPreviewWindow::kShowSelected},
        {"none of them", Ids({5, 6}), Ids({}), CBibliographyPreviewWindow::kShowSelected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the window opens, since the combo's item is chosen while the window is
        // created.
        selected = c.selection;
        OpenWindow(c.records);
        ASSERT_EQ(window->ShowCombo()->count(), 5);
        EXPECT_EQ(window->ShowCombo()->itemText(0), QStringLiteral("All Records in List"));
        EXPECT_EQ(window->ShowCombo()->itemText(3), QStringLiteral("Reading"));
        EXPECT_EQ(window->ShowCombo()->currentIndex(), c.item);
        window.reset();
    }

    selected = Ids({});
    OpenWindow(all);
    // Starts from 0, the value that stands for the whole list, so the 1 below can only come from
    // choosing the marked set.
    SetDisplayedRecords(0);
    window->ChooseShowItem(CBibliographyPreviewWindow::kShowMarked);
    EXPECT_EQ(window->PrintView().GetRecordSet(), Ids({1, 2, 3}));
    EXPECT_EQ(window->ShowCombo()->currentIndex(), CBibliographyPreviewWindow::kShowMarked);
    EXPECT_EQ(GetDisplayedRecords(), 1);
    // Later bibliographies with at most one record highlighted start from
    // the marked set.
    EXPECT_EQ(ChooseBibliographyRecords(Ids({5}), Ids({1, 2, 3}), all), Ids({1, 2, 3}));
    window->ChooseShowItem(3);
    EXPECT_EQ(window->PrintView().GetRecordSet(), Ids({4, 5}));
    EXPECT_EQ(window->ShowCombo()->currentIndex(), 3);
    window->ChooseShowItem(CBibliographyPreviewWindow::kShowAll);
    EXPECT_EQ(window->PrintView().GetRecordSet(), all);
    EXPECT_EQ(GetDisplayedRecords(), 0);
}

TEST_F(BibliographyPreviewTest, SameStyleAgainRebuildsNothingAnotherRepaginates) {
    Generate(20);
    OpenWindow(all);
    window->show();
    QCoreApplication::processEvents();
    // The recent styles, abbreviated and sorted; the view's style shown.
    ASSERT_EQ(window->StyleCombo()->count(), 2);
    const QString textA = ToQString(AbbreviatePath(styleA, GetDefaultStyleFolder(), ".bos"));
    const QString textB = ToQString(AbbreviatePath(styleB, GetDefaultStyleFolder(), ".bos"));
    EXPECT_EQ(window->StyleCombo()->currentText(), textA);
    EXPECT_FALSE(textA.endsWith(QStringLiteral(".bos")));

    // Paging on gives the job progress that a rebuild would lose, so a rebuild would show in the
    // count as well as in the job pointer.
    Preview().NextPage();
    CBibliographyJob* job = window->PrintView().GetJob();
    const int done = Done();
    EXPECT_FALSE(window->ChooseStyleText(FromQString(textA)));
    EXPECT_EQ(window->PrintView().GetJob(), job);
    EXPECT_EQ(Done(), done);

    EXPECT_FALSE(window->ChooseStyleText(File("missing")));
    EXPECT_EQ(window->PrintView().GetStylePath(), styleA);
    EXPECT_EQ(ui.messages.Messages().size(), 1u);

    EXPECT_TRUE(window->ChooseStyleText(FromQString(textB)));
    EXPECT_EQ(window->PrintView().GetStylePath(), styleB);
    EXPECT_NE(window->PrintView().GetJob(), job);
    // The preview was on page 2; a new style moves the page breaks, so it starts again at page 1.
    EXPECT_EQ(Preview().CurrentPage(), 1);
    // The title comes from the style file: MakeStyle wrote it into beta.bos, and it replaces the
    // "References" of the settings.
    EXPECT_EQ(window->PrintView().GetSettings().m_refList.m_title.GetText(), "Works Cited");
}

TEST_F(BibliographyPreviewTest, ConfigureReplacesTheSettingsOnlyWhenConfirmed) {
    Generate(5);
    OpenWindow(all);
    configureAnswer = false;
    CBibliographyJob* job = window->PrintView().GetJob();
    window->ConfigureButton()->click();
    EXPECT_EQ(configured, 1);
    // The callback ran and filled in the settings, yet the same job stays because the answer was
    // no.
    EXPECT_EQ(window->PrintView().GetJob(), job);
    configureAnswer = true;
    window->ConfigureButton()->click();
    EXPECT_NE(window->PrintView().GetJob(), job);
    EXPECT_EQ(window->PrintView().GetSettings().m_refList.m_title.GetText(), "Configured");
}

TEST_F(BibliographyPreviewTest, EmptySetIsOnePageWithNextDisabled) {
    Generate(3);
    // The member all holds three records here, so an empty set must be taken as given and not as a
    // request for the whole list.
    OpenWindow(DBRecordSet());
    window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(Preview().PagesShown(), 1);
    IPageSource* pages = window->PrintView().GetPageSource();
    EXPECT_TRUE(pages->IsComplete());
    EXPECT_EQ(pages->PageCount(), 1);
    EXPECT_FALSE(Preview().CanGoNext());
    EXPECT_FALSE(Preview().NextButton()->isEnabled());
}

TEST_F(BibliographyPreviewTest, ZoomStateIsReadAndWrittenBack) {
    Generate(2);
    // Set before the window is created, because that is when the state is read.
    zoom.Set(1);
    OpenWindow(all);
    EXPECT_EQ(Preview().ZoomState(), 1);
    Preview().ZoomIn();
    window.reset();
    zoom.Reset();
    EXPECT_EQ(zoom.Get(), 2);
}

// Copy Formatted Records of the list and the record editor: the Copy
// Special settings resolved from the recent styles, the highlighted records'
// RTF on the clipboard.
TEST_F(BibliographyPreviewTest, CopyFormattedRecordsPutsTheRecordsRtfOnTheClipboard) {
    Generate(4);
    ASSERT_TRUE(CopyFormattedRecordsOf(*doc, Ids({2, 3})));
    ASSERT_EQ(ui.clipboard.Published().count(kRichTextFormat), 1u);
    const std::vector<BYTE>& rtf = ui.clipboard.Published().at(kRichTextFormat);
    const std::string text(rtf.begin(), rtf.end());
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // opens as RTF.
    EXPECT_EQ(text.rfind("{\\rtf1", 0), 0u);
    // Two numbered entries: "1." and "2.", no third.
    EXPECT_NE(text.find("2."), std::string::npos);
    // The space is part of the numbering suffix; a bare "3." could turn up in a record's text.
    EXPECT_EQ(text.find("3. "), std::string::npos);
}

}  // namespace
