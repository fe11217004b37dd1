// The subject bibliography's preview over a database document: a Show
// change builds a new index and asks for the terms again (Cancel keeps the
// preview as it was), "&Terms" starts from the current choice, style and
// Configure keep the index, Save and Print reuse it (builds counted), the
// index lent to the second view survives two saves and two prints and goes
// with the preview (run under ASan), and a write of the index build that
// fails leaves the preview as it was with no file behind. A screenshot of
// the preview goes to <build>/screenshots.

#include "bibliography/ui/subject_preview.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QPrinter>
#include <QPushButton>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bibliography/subject_job.h"
#include "formatting/output_style_doc.h"
#include "formatting/style_text.h"
#include "framework/file_locations_recent.h"
#include "framework/ui/qt_text.h"
#include "output/ui/page_preview.h"
#include "output/ui/printer_setup.h"
#include "output/writer_factory.h"
#include "platform/core/fault_file_system.h"
#include "platform/core/file_system.h"
#include "platform/core/temp_file.h"
#include "records/list_bibliography.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "tests/bibliography/private_temp_folder.h"
#include "tests/bibliography/ui/text_save_prompt.h"
#include "tests/records/records_fixture.h"

namespace {

// Each reference is its title followed by a period, so the record titled "Second" comes out as
// "Second.", the string the save test looks for.
const char* const kStyleText =
    "bibrex-style 1\n"
    "header title=\"Subject\" comments=\"\"\n"
    "layout title=\"\" order=0 numbering=1 start=1 prefix=\"\" suffix=\". \" alignment=2\n"
    "section default\n"
    "template \"<Title>.\"\n";

// GetNext returns the next member above its argument and a negative number at the end, so the walk
// starts at -1 to include member 0. The std::set lets gtest compare and print the members.
std::set<int> Members(const DBRecordSet& set) {
    std::set<int> out;
    for (int r = set.GetNext(-1); r >= 0; r = set.GetNext(r)) out.insert(r);
    return out;
}

// Holds either record ids or zero-based term numbers, depending on the caller; duplicates collapse
// when Members reads the set back.
DBRecordSet Set(std::initializer_list<int> members) {
    DBRecordSet s;
    for (int m : members) s.Add(m);
    return s;
}

using bibtest::TextSavePrompt;

// The index files of this test live in a folder of its own; the page
// writers' files ("bxpg...") are left out of its list.
class PrivateTempFolder : public subjecttest::PrivateTempFolder {
public:
    using subjecttest::PrivateTempFolder::PrivateTempFolder;
    // Hides the base's Files so that the counts in the tests cover index files alone, whatever the
    // page writers have open at that moment.
    static std::vector<std::string> Files() { return subjecttest::PrivateTempFolder::Files("bxpg"); }
};

// Drives the real preview window with the terms prompt, save prompt and Configure hook replaced by
// scripted answers. A test queues answers, acts on the window, then compares the index, job,
// selection and build count.
class SubjectPreviewTest : public rectest::RecordsTest {
protected:
    // MakeStyle casts the document it opens from the output style template to COutputStyleDoc, so
    // the template has to create that class.
    void AddTemplateClasses(CAppTemplateClasses& classes) override {
        classes.outputStyle = RUNTIME_CLASS(COutputStyleDoc);
    }
    void SetUp() override {
        RecordsTest::SetUp();
        // The folder must exist before the first index is built, and File needs the base SetUp,
        // hence its place between the two.
        temp.emplace(File("run"));
        style = MakeStyle("subject.bos");
        // The recent styles outlive a single test, so the list is emptied here and again in
        // TearDown.
        GetRecentStyles().RemoveAll();
        GetRecentStyles().Add(style);
        doc = Open("subject.bdt");
        ASSERT_NE(doc, nullptr);
        source = std::make_unique<DBDocumentBibliography>(*doc);
        settings.m_strStylePath = style;
        settings.m_refList.m_title = CStyledString();
        settings.m_refList.m_nOrder = 0;
        settings.m_subject.m_bWithReferenceList = 1;
        // Four records: keywords and a title each.
        ids.push_back(Add("Cats/Dogs", "First"));
        ids.push_back(Add("Dogs", "Second"));
        ids.push_back(Add("Eels/Frogs", "Third"));
        ids.push_back(Add("Frogs", "Fourth"));
        // The ids are used as record set members. Term numbers are separate: over all four records
        // the sorted terms are CATS 0, DOGS 1, EELS 2 and FROGS 3, since the slash separates
        // keywords and repeats merge.
        for (LONG id : ids) all.Add(id);
        // Field 45 is the one Add fills with the keywords, so the index is built from those alone.
        choice.fields.Add(CSubjectFieldChoice::FieldBit(45));
        // Stands in for the terms dialog. The offered selection and term count are logged before
        // any answer is looked at, so a cancelled prompt can be checked too. An empty queue counts
        // as Cancel, which means an unexpected prompt cannot block the run.
        SetSubjectTermsPrompt([this](CSubjectTermIndex& index, DBRecordSet& selection) {
            preselected.push_back(Members(selection));
            termsShown.push_back(index.GetTermCount());
            if (answers.empty()) return false;
            // Copied rather than referenced, because pop_front destroys the element before the
            // answer is used.
            std::optional<DBRecordSet> answer = answers.front();
            answers.pop_front();
            if (!answer) return false;
            selection = *answer;
            return true;
        });
        // The counter is static and would otherwise carry builds over from the previous test.
        CSubjectPrintView::TEST_buildCount = 0;
    }
    // The window goes first because its context points at source and its hooks capture this
    // fixture. The prompt captures the fixture as well and is cleared before the fixture dies.
    // source refers to the document, so it goes before the base TearDown, and the temporary folder
    // goes last.
    void TearDown() override {
        window.reset();
        SetSubjectTermsPrompt({});
        source.reset();
        GetRecentStyles().RemoveAll();
        RecordsTest::TearDown();
        temp.reset();
    }
    // Opens an untitled style document without a window, fills it from kStyleText, saves it under
    // the given name and closes it. Returns the full path, or an empty string if no document could
    // be opened.
    CString MakeStyle(const CString& name) {
        auto* styleDoc = dynamic_cast<COutputStyleDoc*>(
            app->OpenDocumentFileWithTemplate(nullptr, kOpenNoWindow, app->m_pOutputStyleTemplate));
        EXPECT_NE(styleDoc, nullptr);
        if (styleDoc == nullptr) return {};
        CString error;
        EXPECT_TRUE(ReadStyleText(kStyleText, *styleDoc, error)) << error;
        const CString path = File(name);
        EXPECT_TRUE(styleDoc->OnSaveDocument(path));
        styleDoc->OnCloseDocument();
        return path;
    }
    // Returns the id the record was stored under, which is the number record sets hold; it is
    // fetched before AddRecord because that call needs it.
    LONG Add(const char* keywords, const char* title) {
        DBDatabase& db = doc->GetDatabase();
        DBRecord r;
        // The record is a local variable, so automatic deletion is switched off.
        r.m_bAutoDelete = false;
        r.SetDatabase(&db);
        r.SetField(45, CStyledString(CString(keywords)));
        r.SetField(4, CStyledString(CString(title)));
        r.SetRecordNumber(db.GetNextRecordNumber());
        const LONG id = db.GetFreeRecordNumber();
        db.AddRecord(r, id);
        db.Commit();
        return id;
    }
    // The callbacks read the fixture's sets when called, not when the window is created, so a test
    // can fill marked afterwards and then choose the marked records. document is a plain pointer,
    // so source must outlive the window.
    CBibliographyPreviewContext Context() {
        CBibliographyPreviewContext c;
        c.document = source.get();
        c.listed = [this] { return all; };
        c.marked = [this] { return marked; };
        c.selected = [this] { return DBRecordSet(); };
        c.groups = [] { return std::vector<std::pair<CString, DBRecordSet>>(); };
        return c;
    }
    CSubjectPreviewHooks Hooks() {
        CSubjectPreviewHooks h;
        // Acts as a Configure dialog that was accepted with term counts turned on. It starts from
        // the fixture's settings, not from those the preview currently holds.
        h.configure = [this](CSubjectBibliographySettings& fresh) {
            fresh = settings;
            fresh.m_subject.m_bTermCounts = 1;
            return true;
        };
        h.storeSettings = [this](const CSubjectBibliographySettings& s) { stored.push_back(s); };
        return h;
    }
    // The preview of every record with the terms answered.
    void OpenWindow(const DBRecordSet& terms) {
        // Queued before Create, which asks for the terms while it runs; without an answer the
        // prompt would cancel and Create would return null.
        answers.push_back(terms);
        window = CSubjectPreviewWindow::Create(Context(), Hooks(), all, settings, choice);
        ASSERT_NE(window, nullptr);
    }
    CSubjectPrintView& View() { return window->SubjectView(); }
    // Reads the whole file in binary, so no line ends are translated; a file that cannot be opened
    // gives an empty string.
    std::string Saved(const CString& path) {
        std::ifstream in(std::string(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Optional so that SetUp and TearDown decide its lifetime, which has to enclose every index
    // file.
    std::optional<PrivateTempFolder> temp;
    TextSavePrompt savePrompt;
    CString style;
    DBDocument* doc = nullptr;
    std::unique_ptr<DBDocumentBibliography> source;
    CSubjectBibliographySettings settings;
    CSubjectFieldChoice choice;
    std::vector<LONG> ids;
    DBRecordSet all, marked;
    // One entry is used up per prompt, in order; nullopt means Cancel, while an empty set would be
    // an accepted choice of no terms.
    std::deque<std::optional<DBRecordSet>> answers;
    std::vector<std::set<int>> preselected;
    std::vector<LONG> termsShown;
    std::vector<CSubjectBibliographySettings> stored;
    std::unique_ptr<CSubjectPreviewWindow> window;
};

TEST_F(SubjectPreviewTest, OpensOnTheChosenTermsOfANewIndex) {
    OpenWindow(Set({0, 2}));
    EXPECT_EQ(CSubjectPrintView::TEST_buildCount, 1);
    ASSERT_EQ(termsShown, (std::vector<LONG>{4}));  // CATS DOGS EELS FROGS
    // One prompt that offered an empty selection, as opposed to no prompt at all.
    EXPECT_EQ(preselected, (std::vector<std::set<int>>{{}}));
    EXPECT_TRUE(View().OwnsIndex());
    EXPECT_EQ(Members(View().GetSelection()), (std::set<int>{0, 2}));
    ASSERT_NE(View().GetSubjectJob(), nullptr);
    EXPECT_EQ(window->TermsButton()->text(), QStringLiteral("&Terms"));
    EXPECT_EQ(window->TermsButton()->objectName(), QStringLiteral("33301"));

    // The events must run before the page count and the screenshot, so that the shown window has
    // been laid out and painted.
    window->show();
    QCoreApplication::processEvents();
    EXPECT_GE(window->Preview().PagesShown(), 1);
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/subject_preview.png")));

    // Terms cancelled: no preview, and the index built for it is gone.
    window.reset();
    EXPECT_TRUE(PrivateTempFolder::Files().empty());
    answers.push_back(std::nullopt);
    EXPECT_EQ(CSubjectPreviewWindow::Create(Context(), Hooks(), all, settings, choice), nullptr);
    EXPECT_TRUE(PrivateTempFolder::Files().empty());
}

TEST_F(SubjectPreviewTest, AShowChangeBuildsANewIndexAndCancelKeepsThePreview) {
    OpenWindow(Set({0, 1}));
    // Records three and four, "Eels/Frogs" and "Frogs", give an index of two terms.
    marked = Set({static_cast<int>(ids[2]), static_cast<int>(ids[3])});
    CSubjectTermIndex* first = View().GetIndex();
    CBibliographySource* job = View().GetSource();

    answers.push_back(std::nullopt);  // Cancel on the new terms
    window->ChooseShowItem(CBibliographyPreviewWindow::kShowMarked);
    // The build comes before the prompt, because the terms to offer come from the new index; a
    // cancelled change therefore still counts as a build.
    EXPECT_EQ(CSubjectPrintView::TEST_buildCount, 2);
    EXPECT_EQ(termsShown.back(), 2);  // EELS FROGS
    // The old choice is not carried over, since term numbers belong to one index: 0 was CATS
    // before and would be EELS here.
    EXPECT_EQ(preselected.back(), std::set<int>{});
    EXPECT_EQ(View().GetIndex(), first);
    EXPECT_EQ(View().GetSource(), job);
    EXPECT_EQ(Members(View().GetSelection()), (std::set<int>{0, 1}));
    EXPECT_EQ(View().GetRecordSet(), all);
    EXPECT_EQ(window->ShowCombo()->currentIndex(), int(CBibliographyPreviewWindow::kShowAll));
    // Only the kept index's file is left.
    EXPECT_EQ(PrivateTempFolder::Files().size(), 1u);

    // Term 1 of the new index is FROGS, whereas in the first index it was DOGS.
    answers.push_back(Set({1}));
    window->ChooseShowItem(CBibliographyPreviewWindow::kShowMarked);
    EXPECT_EQ(CSubjectPrintView::TEST_buildCount, 3);
    EXPECT_NE(View().GetSource(), job);
    EXPECT_EQ(View().GetRecordSet(), marked);
    EXPECT_EQ(Members(View().GetSelection()), (std::set<int>{1}));
    EXPECT_EQ(View().GetIndex()->GetTermCount(), 2);
    EXPECT_EQ(window->ShowCombo()->currentIndex(), int(CBibliographyPreviewWindow::kShowMarked));
    // The old index went with its file.
    EXPECT_EQ(PrivateTempFolder::Files().size(), 1u);
}

TEST_F(SubjectPreviewTest, TermsStartFromTheCurrentChoice) {
    OpenWindow(Set({0, 3}));
    CSubjectTermIndex* index = View().GetIndex();
    CBibliographySource* job = View().GetSource();

    answers.push_back(std::nullopt);
    window->TermsButton()->click();
    EXPECT_EQ(preselected.back(), (std::set<int>{0, 3}));
    EXPECT_EQ(View().GetSource(), job);
    EXPECT_EQ(Members(View().GetSelection()), (std::set<int>{0, 3}));

    answers.push_back(Set({2}));
    window->TermsButton()->click();
    // Still the opening choice, because the cancelled prompt before it changed nothing.
    EXPECT_EQ(preselected.back(), (std::set<int>{0, 3}));
    // Accepted terms give a new job over the same index, so the build count stays at one.
    EXPECT_NE(View().GetSource(), job);
    EXPECT_EQ(View().GetIndex(), index);
    EXPECT_EQ(Members(View().GetSelection()), (std::set<int>{2}));
    EXPECT_EQ(View().GetSubjectJob()->GetSelectedCount(), 1);
    EXPECT_EQ(CSubjectPrintView::TEST_buildCount, 1);

    // Cancelled on purpose: this prompt is opened just to see that the accepted choice is now what
    // it offers.
    answers.push_back(std::nullopt);
    window->TermsButton()->click();
    EXPECT_EQ(preselected.back(), (std::set<int>{2}));
}

TEST_F(SubjectPreviewTest, StyleAndConfigureKeepTheIndexAndTheTerms) {
    // This uses up the only queued answer. If a style change or Configure asked for terms again,
    // that prompt would be logged and cancelled.
    OpenWindow(Set({1}));
    CSubjectTermIndex* index = View().GetIndex();
    const CString other = MakeStyle("other.bos");
    GetRecentStyles().Add(other);
    EXPECT_TRUE(window->ChooseStyleText(other));
    EXPECT_EQ(View().GetIndex(), index);
    EXPECT_EQ(Members(View().GetSelection()), (std::set<int>{1}));
    // Choosing a style stores the settings once, with the new path and the remaining subject
    // settings intact.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].m_strStylePath, other);
    EXPECT_EQ(stored[0].m_subject.m_bWithReferenceList, 1);

    window->ConfigureButton()->click();
    EXPECT_EQ(View().GetSubjectSettings().m_subject.m_bTermCounts, 1);
    EXPECT_EQ(View().GetIndex(), index);
    EXPECT_EQ(Members(View().GetSelection()), (std::set<int>{1}));
    EXPECT_EQ(CSubjectPrintView::TEST_buildCount, 1);
}

// Save and print twice from one preview, then close it: the second views
// borrow the index and never delete it (ASan reports a double delete or a
// walk over a freed index).
TEST_F(SubjectPreviewTest, SaveAndPrintTwiceReuseTheIndexThenTheCloseDeletesIt) {
    OpenWindow(Set({1, 3}));  // DOGS, FROGS
    CSubjectTermIndex* index = View().GetIndex();
    // Taken while the index is alive, because the last check needs the path after the index has
    // been deleted.
    const CString indexFile = index->GetFilePath();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const CString path = File(CString("subject" + std::to_string(round) + ".txt"));
        savePrompt.paths.push_back(path);
        EXPECT_EQ(window->SaveFromPreview(), SaveResult::kSaved);
        const std::string text = Saved(path);
        EXPECT_NE(text.find("Dogs"), std::string::npos) << text;
        EXPECT_NE(text.find("Frogs"), std::string::npos) << text;
        // The record "First" also has the keyword Cats, but that term was not chosen, so its
        // heading must not appear.
        EXPECT_EQ(text.find("Cats"), std::string::npos) << text;
        EXPECT_NE(text.find("Second."), std::string::npos) << text;

        // Each round prints to a PDF of its own, so the second print cannot pass on the first
        // one's output.
        std::unique_ptr<QPrinter> printer =
            CreateVirtualPrinter(ToQString(File(CString("subject" + std::to_string(round) + ".pdf"))));
        const CPrintResult printed = window->PrintFromPreview(printer.get());
        EXPECT_FALSE(printed.failed);
        EXPECT_GE(printed.pagesPrinted, 1);

        EXPECT_EQ(View().GetIndex(), index);
        EXPECT_TRUE(std::filesystem::exists(std::string(indexFile)));
    }
    EXPECT_EQ(CSubjectPrintView::TEST_buildCount, 1);
    // The preview's view owns the index, so closing the window is what removes the file.
    window.reset();
    EXPECT_FALSE(std::filesystem::exists(std::string(indexFile)));
}

TEST_F(SubjectPreviewTest, SaveCancelledOnTheTermsLeavesNoFile) {
    OpenWindow(Set({0}));
    const CString path = File("cancelled.txt");
    savePrompt.paths.push_back(path);
    answers.push_back(std::nullopt);
    CSubjectPrintView saver(*source, NumberColumnMeasurer(), CPrinterGeometry{});
    // No index is lent here, so the saver builds its own, which makes the count two, and then asks
    // for the terms; Cancel there ends the save before the output file is created.
    EXPECT_EQ(saver.WriteToFile(all, nullptr, DBRecordSet(), settings, choice), SaveResult::kCancelled);
    EXPECT_FALSE(std::filesystem::exists(std::string(path)));
    EXPECT_EQ(CSubjectPrintView::TEST_buildCount, 2);
}

// A write of the index build failing at the n-th write: the failure is
// reported once, the new index and its file are gone and the preview keeps
// its index, terms and job; the loop ends when a build gets through.
TEST_F(SubjectPreviewTest, AFailingWriteOfTheBuildLeavesThePreviewAsItWas) {
    OpenWindow(Set({0, 1}));
    marked = Set({static_cast<int>(ids[0]), static_cast<int>(ids[2])});
    CSubjectTermIndex* index = View().GetIndex();
    CBibliographySource* job = View().GetSource();
    const std::vector<std::string> before = PrivateTempFolder::Files();
    ASSERT_EQ(before.size(), 1u);

    CFaultFileSystem faults(GetFileSystem());
    // Installed after the window has opened, so the first build is not counted or disturbed.
    // Declared after faults, so it is destroyed first and the wrapper is no longer in use when it
    // goes.
    CFileSystemScope scope(faults);
    int failures = 0;
    bool through = false;
    // The limit keeps a build that never gets through from looping forever; the check on through
    // then fails the test.
    for (int n = 1; n < 200 && !through; ++n) {
        SCOPED_TRACE(n);
        // Restarts the write count, so n is counted from the start of this round's build.
        faults.Reset();
        faults.FailWrite(n, ENOSPC);
        ui.messages.Clear();
        const std::size_t asked = termsShown.size();
        answers.push_back(std::nullopt);  // a build that gets through is cancelled
        window->ChooseShowItem(CBibliographyPreviewWindow::kShowMarked);
        // The prompt runs only after a complete build, so a longer log means success. In the first
        // round asked is 1, from OpenWindow; a failed build leaves it at 1, a finished one makes
        // it 2.
        through = termsShown.size() > asked;
        if (!through) {
            // A failed build never reached the prompt, so its answer is still queued and would
            // pile up in the next round.
            answers.pop_back();
            ++failures;
            EXPECT_EQ(ui.messages.Messages().size(), 1u);
        }
        // Checked for both outcomes, since a failed build and a cancelled one must leave the same
        // state.
        EXPECT_EQ(View().GetIndex(), index);
        EXPECT_EQ(View().GetSource(), job);
        EXPECT_EQ(Members(View().GetSelection()), (std::set<int>{0, 1}));
        EXPECT_EQ(View().GetRecordSet(), all);
        EXPECT_EQ(PrivateTempFolder::Files(), before);
    }
    EXPECT_TRUE(through);
    // Without at least one failure the loop would have ended at once and shown nothing about
    // recovery.
    EXPECT_GT(failures, 0);
}

}  // namespace
