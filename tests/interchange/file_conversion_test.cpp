// Converting the previous version's files through the program's open and
// its Convert File command: styles of versions 1022 and 1023, workforms
// named ".frm", paged and text ".lst" lists; the answers No and Cancel, a
// failure and the old file's own name leave every file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "formatting/output_style_doc.h"
#include "framework/workform_doc.h"
#include "interchange/file_conversion.h"
#include "interchange/list_doc.h"
#include "platform/core/doc_manager.h"
#include "platform/core/string_resource.h"
#include "storage/db/workform.h"
#include "tests/formatting/style_test_app.h"
#include "tests/records/records_fixture.h"
#include "tests/support/legacy/legacy_style_writer.h"
#include "tests/support/legacy/previous_list_writer.h"
#include "tests/support/legacy/previous_version_writer.h"

namespace {

using fmttest::ReadAll;
using fmttest::WriteAll;
namespace fs = std::filesystem;

using Snapshot = std::map<std::string, std::vector<BYTE>>;

// Records what the list type dialog was offered and answers with a choice.
class ScriptedListType : public IListTypePrompt {
public:
    // Installs itself as the program's list type prompt and keeps the one it replaces, which the
    // destructor puts back. The object must therefore outlive every conversion that may ask for a
    // list type.
    ScriptedListType() : m_previous(ui::SetListTypePrompt(this)) {}
    ~ScriptedListType() override { ui::SetListTypePrompt(m_previous); }
    // A pick outside the entries, such as -1, returns nullptr, which stands for Cancel. offered is
    // refilled on each call and so describes the latest dialog, while asked keeps adding up.
    CDocTemplate* ChooseListType(const std::vector<CListTypeEntry>& entries) override {
        ++asked;
        offered.clear();
        for (const CListTypeEntry& e : entries) offered.push_back(e.name);
        return pick < 0 || static_cast<std::size_t>(pick) >= entries.size()
                   ? nullptr
                   : entries[static_cast<std::size_t>(pick)].pTemplate;
    }
    // Not reset between conversions in one test, so an unchanged count after a second conversion
    // shows that the dialog was not asked again.
    int asked = 0;
    int pick = 0;  // -1: Cancel
    CStringArray offered;

private:
    IListTypePrompt* m_previous;
};

// The helpers write old files into the test folder and return their paths. A test then queues
// message answers and file paths, runs the conversion, and compares the documents, the files and
// the recorded prompts.
class FileConversionTest : public fmttest::StyleTest {
protected:
    void AddTemplateClasses(CAppTemplateClasses& classes) override {
        classes.termList = RUNTIME_CLASS(CTermListDoc);
        classes.journalList = RUNTIME_CLASS(CJournalListDoc);
    }
    void SetUp() override {
        // InstallFileConverters dereferences app, which this class does not create itself, so the
        // base set-up has to run first.
        StyleTest::SetUp();
        InstallFileConverters(*app);
    }

    // Every file below the test folder with its bytes.
    Snapshot Files() const {
        // Keyed by full path, so a file that was added, removed or rewritten makes two snapshots
        // differ. Symbolic links and empty folders do not show up in it.
        Snapshot files;
        for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
            if (entry.is_regular_file() && !entry.is_symlink()) files[entry.path().string()] = ReadAll(entry.path().string());
        return files;
    }

public:
    // The file-making helpers are public because the lambdas in the case table call them through a
    // FileConversionTest reference, and a test class derived from the fixture may not reach
    // protected members that way.
    CString OldStyle(const CString& name, std::uint16_t version) {
        legacy::LegacyStyle style;
        style.title = "Old Style";
        style.inText.m_template.SetText("[n]");
        COutputStyleSection section;
        section.m_template.SetText("Author. Title.");
        section.m_journalFormat.m_nTitleCase = kTitleCaseHeadline;
        // Two section numbers share the same content, so a converted style has to carry over both
        // numbers as well as the section images.
        style.sections = {{2, section}, {0xFFFF, section}};
        const CString path = File(name);
        WriteAll(path, legacy::WriteLegacyStyle(version, style));
        return path;
    }
    CString OldWorkform(const CString& name, std::uint16_t version) {
        legacytest::PreviousWorkform form;
        form.title = "Field Notes";
        form.number = 321;
        form.fields = {1, 2, 4};
        // Index 1 of names belongs to field 2, the second entry of fields: the converted workform
        // is expected to return "Observer" from GetFieldName(2).
        form.names[1] = "Observer";
        form.version = version;
        const CString path = File(name);
        const std::vector<std::uint8_t> bytes = legacytest::WritePreviousWorkform(form);
        WriteAll(path, std::vector<BYTE>(bytes.begin(), bytes.end()));
        return path;
    }
    // The kind decides the class of the converted list: 0x8006 is expected to become a
    // CTermListDoc and 0x8007 a CJournalListDoc. Each entry has three texts, of which ListTexts
    // compares the first two.
    CString OldPagedList(const CString& name, std::uint16_t kind) {
        const CString path = File(name);
        legacytest::WritePagedOldList(path, kind, {{"Journal of Biology", "J. Biol.", "monthly"}, {"Nature", "Nat.", ""}});
        return path;
    }
    CString OldTextList(const CString& name) {
        const CString path = File(name);
        // Each row is two texts parted by a tab. The \xE9 in the second row tests the character
        // translation: it must read as \xE9 again once the import's question about DOS characters
        // is answered with Yes.
        const std::string text = legacytest::WriteDosTextList({"Journal of Biology\tJ. Biol.", "R\xE9vue\tRev."});
        WriteAll(path, std::vector<BYTE>(text.begin(), text.end()));
        return path;
    }

protected:
    static std::vector<CString> ListTexts(CDocument* doc) {
        // Stays empty for a null document or one that is not a list, so a comparison with expected
        // entries fails instead of crashing. Otherwise rows are read from 0 until GetEntryAt
        // returns false.
        std::vector<CString> texts;
        auto* list = dynamic_cast<CGenericListDoc*>(doc);
        if (list == nullptr) return texts;
        CListEntry e;
        for (int row = 0; list->GetFile().GetEntryAt(e, row); ++row)
            texts.push_back(e.m_texts[0].GetText() + "|" + e.m_texts[1].GetText());
        return texts;
    }
    static std::uint16_t StoredVersion(const CString& path) {
        const std::vector<BYTE> bytes = ReadAll(path);
        // The version is stored low byte first at offsets 14 and 15: 1025 is 0x0401, kept as 01 04
        // and read as 1 + 4 * 256. A file shorter than 16 bytes gives 0, which matches no expected
        // version.
        return bytes.size() < 16 ? 0 : static_cast<std::uint16_t>(bytes[14] | (bytes[15] << 8));
    }

    rectest::FakeFrames frames;
    ScriptedListType listType;
};

// ---- the dispatch: fixture, answers -> result ---------------------------------------------

TEST_F(FileConversionTest, EachOldKindConvertsIntoItsNewFileAndOpensInAWindow) {
    struct Case {
        const char* name;
        // A function and not a finished path, so that each old file is written only when its row
        // runs.
        std::function<CString(FileConversionTest&)> make;
        const char* newName;
        const CRuntimeClass* cls;
        std::uint16_t newVersion;
    };
    const Case cases[] = {
        {"style 1023", [](FileConversionTest& t) { return t.OldStyle("a.out", 1023); }, "a.bos",
         RUNTIME_CLASS(COutputStyleDoc), 1025},
        {"style 1022", [](FileConversionTest& t) { return t.OldStyle("b.OUT", 1022); }, "b.bos",
         RUNTIME_CLASS(COutputStyleDoc), 1025},
        {"workform 512", [](FileConversionTest& t) { return t.OldWorkform("c.frm", 512); }, "c.bwf",
         RUNTIME_CLASS(CWorkformDoc), 768},
        {"workform 768", [](FileConversionTest& t) { return t.OldWorkform("d.FRM", 768); }, "d.bwf",
         RUNTIME_CLASS(CWorkformDoc), 768},
        {"paged term list", [](FileConversionTest& t) { return t.OldPagedList("e.lst", 0x8006); }, "e.bjl",
         RUNTIME_CLASS(CTermListDoc), 769},
        {"paged journal list", [](FileConversionTest& t) { return t.OldPagedList("f.LST", 0x8007); }, "f.bjl",
         RUNTIME_CLASS(CJournalListDoc), 769},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both workform rows use number 321. Emptying the list first keeps the entry of the
        // earlier row from colliding with the later one or being found in its place.
        GetWorkformList().RemoveAll();
        const CString old = c.make(*this);
        const std::vector<BYTE> oldBytes = ReadAll(old);
        ui.messages.Clear();
        ui.messages.QueueAnswers({IDYES});
        const CString target = File(c.newName);
        ui.prompts.QueuePath(target);
        // The prompt requests pile up over the rows, so the check below compares with this count;
        // the messages are cleared for each row and can be counted directly.
        const std::size_t requestsBefore = ui.prompts.Requests().size();

        CDocument* doc = app->OpenDocumentFile(old);
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(doc->IsKindOf(c.cls));
        EXPECT_EQ(doc->GetPathName(), target);
        EXPECT_TRUE(doc->HasViews());
        EXPECT_EQ(ReadAll(old), oldBytes) << "the old file is never changed";
        // For the "workform 768" row the version stays the same and only the name changes from
        // .frm to .bwf, so a current version number alone does not spare a .frm file the
        // conversion.
        EXPECT_EQ(StoredVersion(target), c.newVersion);
        ASSERT_EQ(ui.messages.Messages().size(), 1u);
        EXPECT_EQ(ui.messages.Messages()[0].text, FormatMessageId(kMsgConvertFile, old));
        ASSERT_EQ(ui.prompts.Requests().size(), requestsBefore + 1);
        const FilePromptRequest& request = ui.prompts.Requests().back();
        EXPECT_FALSE(request.open);
        EXPECT_EQ(request.title, "Save As");
        EXPECT_EQ(request.fileName, c.newName);
        // No temporary is left beside the new file.
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();

        if (auto* style = dynamic_cast<COutputStyleDoc*>(doc)) {
            // Reloaded, the new style holds what the old one read as.
            COutputStyleDoc* reference = Open(old, kOpenNoWindow | kOpenReadOnly);
            // The reference reads the old file directly, without a window and without converting
            // it, so the sections of the new file are compared with the program's own reading of
            // the old one.
            ASSERT_NE(reference, nullptr);
            EXPECT_EQ(style->GetSectionNumbers(), reference->GetSectionNumbers());
            for (std::uint16_t n : reference->GetSectionNumbers())
                EXPECT_EQ(style->GetSectionImage(n), reference->GetSectionImage(n)) << n;
            EXPECT_EQ(style->m_inTextSection.m_template.GetText(), "[n]");
            EXPECT_EQ(style->GetTitleText(), "Old Style");
            reference->OnCloseDocument();
        }
        if (auto* workform = dynamic_cast<CWorkformDoc*>(doc)) {
            EXPECT_EQ(workform->GetNumber(), 321) << "saved without renumbering";
            const CWorkform* listed = GetWorkformList().FindEntryByID(321);
            ASSERT_NE(listed, nullptr);
            EXPECT_EQ(listed->GetTitle(), "Field Notes");
            EXPECT_EQ(listed->GetFieldName(2), "Observer");
            EXPECT_EQ(listed->GetPathName(), target);
        }
        if (dynamic_cast<CGenericListDoc*>(doc) != nullptr) {
            // The parentheses around the vector are needed: the preprocessor would otherwise split
            // the macro's arguments at the commas inside the braces.
            EXPECT_EQ(ListTexts(doc), (std::vector<CString>{"Journal of Biology|J. Biol.", "Nature|Nat."}));
        }
        doc->OnCloseDocument();
    }
}

TEST_F(FileConversionTest, CurrentFilesAndCurrentNamesOpenWithoutAQuestion) {
    // A style of version 1024, and a workform and a paged list of the
    // previous version under their current extensions.
    legacy::LegacyStyle style;
    style.title = "Recent";
    WriteAll(File("recent.bos"), legacy::WriteLegacyStyle(1024, style));
    const CString frm = OldWorkform("w.frm", 512);
    // The copy has the same bytes as a file that brings up the conversion question when named
    // .frm, so only the extension can account for the different treatment. The .lst copy below
    // works the same way.
    fs::copy_file(frm, File("w.bwf"));
    const CString lst = OldPagedList("j.lst", 0x8007);
    fs::copy_file(lst, File("j.bjl"));
    for (const char* name : {"recent.bos", "w.bwf", "j.bjl"}) {
        SCOPED_TRACE(name);
        ui.messages.Clear();
        CDocument* doc = app->OpenDocumentFile(File(name));
        ASSERT_NE(doc, nullptr);
        // An unchanged path shows that the file itself was opened and not a converted one beside
        // it.
        EXPECT_EQ(doc->GetPathName(), File(name));
        EXPECT_TRUE(ui.messages.Messages().empty());
        doc->OnCloseDocument();
    }
    EXPECT_TRUE(ui.prompts.Requests().empty());
}

TEST_F(FileConversionTest, ATextListConvertsOnlyThroughConvertFile) {
    const CString old = OldTextList("old.lst");
    // The generic open leaves it to the templates, which refuse it.
    ui.messages.Clear();
    EXPECT_EQ(app->OpenDocumentFile(old), nullptr);
    ASSERT_EQ(ui.messages.Messages().size(), 1u);
    // The one message is the refusal, not the question whether to convert.
    EXPECT_NE(ui.messages.Messages()[0].text, FormatMessageId(kMsgConvertFile, old));
    EXPECT_EQ(listType.asked, 0);

    // Into a new list: the list type dialog offers both kinds; the import
    // asks about DOS characters.
    ui.messages.Clear();
    // The first Yes accepts the conversion, the second says that the text holds DOS characters.
    ui.messages.QueueAnswers({IDYES, IDYES});
    ui.prompts.QueuePath(File("new.bjl"));
    // Entry 1 of the offered types is "Term List", hence the CTermListDoc expected below.
    listType.pick = 1;
    EXPECT_TRUE(app->ConvertFile(old));
    EXPECT_EQ(listType.asked, 1);
    EXPECT_EQ(listType.offered, (CStringArray{"Journal List", "Term List"}));
    const FilePromptRequest& request = ui.prompts.Requests().back();
    // Unlike the Save As prompt of the other conversions, this is an open dialog that also accepts
    // a name that does not exist yet, because a text list can go into a new list or an existing
    // one.
    EXPECT_TRUE(request.open);
    EXPECT_EQ(request.title, "Open/Create File");
    EXPECT_EQ(request.fileName, "old.bjl");
    EXPECT_EQ(request.defaultExt, "bjl");
    EXPECT_FALSE(request.mustExist);
    // ConvertFile only reports success or failure, so the resulting document is looked up by its
    // path.
    CDocument* made = app->FindOpenDocument(File("new.bjl"));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CTermListDoc)));
    EXPECT_EQ(ListTexts(made), (std::vector<CString>{"Journal of Biology|J. Biol.", "R\xE9vue|Rev."}));
    made->OnCloseDocument();

    // Into an existing list: no list type dialog, the entries are added.
    legacytest::WritePagedOldList(File("have.bjl"), 0x8007, {{"Nature", "Nat.", ""}});
    {
        // A current list, not a previous-version one.
        std::vector<BYTE> bytes = ReadAll(File("have.bjl"));
        // Overwrites the version that StoredVersion reads: 769 is 0x0301, so byte 14 becomes 1 and
        // byte 15 becomes 3. With its older version the list would not stand for a current one.
        bytes[14] = 769 & 0xFF;
        bytes[15] = 769 >> 8;
        WriteAll(File("have.bjl"), bytes);
    }
    // The second answer declines the DOS translation, which can leave the \xE9 text different, so
    // only the number of entries is checked: one already there plus two imported.
    ui.messages.QueueAnswers({IDYES, IDNO});
    ui.prompts.QueuePath(File("have.bjl"));
    EXPECT_TRUE(app->ConvertFile(old));
    EXPECT_EQ(listType.asked, 1);
    CDocument* have = app->FindOpenDocument(File("have.bjl"));
    ASSERT_NE(have, nullptr);
    // listType.pick still points at "Term List", so a journal list here shows that the existing
    // file decides the kind.
    EXPECT_TRUE(have->IsKindOf(RUNTIME_CLASS(CJournalListDoc)));
    EXPECT_EQ(ListTexts(have).size(), 3u);
    have->OnCloseDocument();
}

TEST_F(FileConversionTest, NoCancelAndFailuresLeaveEveryFileAsItWas) {
    OldStyle("s.out", 1023);
    OldWorkform("w.frm", 512);
    OldPagedList("p.lst", 0x8006);
    OldTextList("t.lst");
    WriteAll(File("taken.bos"), {'k', 'e', 'e', 'p'});
    // A style whose header is that of version 1023 and whose body is cut.
    std::vector<BYTE> cut = ReadAll(File("s.out"));
    // Twenty bytes still include the version at offsets 14 and 15, so the file is recognised as an
    // old style and the failure comes only while it is being read.
    cut.resize(20);
    WriteAll(File("cut.out"), cut);

    struct Case {
        const char* name;
        const char* file;
        std::vector<int> answers;
        std::vector<CString> paths;  // "" cancels
        int listPick;
    };
    // Each row queues just the prompts it reaches. The text list rows stop one step later each
    // time: at the question, the new file's path, the list type, and last the DOS characters.
    const Case cases[] = {
        {"style No", "s.out", {IDNO}, {}, 0},
        {"style Cancel", "s.out", {IDYES}, {""}, 0},
        {"workform No", "w.frm", {IDNO}, {}, 0},
        {"workform Cancel", "w.frm", {IDYES}, {""}, 0},
        {"paged list No", "p.lst", {IDNO}, {}, 0},
        {"paged list Cancel", "p.lst", {IDYES}, {""}, 0},
        {"text list No", "t.lst", {IDNO}, {}, 0},
        {"text list Cancel", "t.lst", {IDYES}, {""}, 0},
        {"text list type Cancel", "t.lst", {IDYES}, {"new.bjl"}, -1},
        {"text list DOS question Cancel", "t.lst", {IDYES, IDCANCEL}, {"new.bjl"}, 0},
        {"damaged style over a file", "cut.out", {IDYES}, {"taken.bos"}, 0},
        {"new name in a missing folder", "s.out", {IDYES}, {"missing/x.bos"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each row and before anything is converted, so a change is blamed on the
        // row that made it.
        const Snapshot before = Files();
        for (int a : c.answers) ui.messages.QueueAnswers({a});
        for (const CString& p : c.paths) {
            if (p.empty())
                ui.prompts.QueueCancel();
            else
                ui.prompts.QueuePath(File(p));
        }
        listType.pick = c.listPick;
        EXPECT_FALSE(app->ConvertFile(File(c.file)));
        // The comparison also covers new names and temporaries: no new.bjl may remain after a late
        // Cancel, and taken.bos must still hold "keep" after the damaged style fails.
        EXPECT_EQ(Files(), before);
        // A conversion that was given up must not leave a half-made document open either.
        EXPECT_EQ(OpenDocuments(), 0);
        ui.messages.Clear();
    }
}

TEST_F(FileConversionTest, TheOldFileItselfIsRefusedAsTheNewNameAndAskedAgain) {
    const CString old = OldStyle("self.out", 1023);
    const std::vector<BYTE> oldBytes = ReadAll(old);
    // The link has another name but leads to the old file, so comparing path strings would not be
    // enough to refuse it. Writing through it would overwrite the file being converted.
    fs::create_symlink(old, File("link.bos"));
    ui.messages.QueueAnswers({IDYES});
    // The prompts take these paths in order: the old file and the link are each refused and asked
    // again, and self.bos is accepted. That makes three requests, and three messages: the question
    // and two refusals.
    ui.prompts.QueuePath(old);
    ui.prompts.QueuePath(File("link.bos"));
    ui.prompts.QueuePath(File("self.bos"));
    CDocument* doc = app->OpenDocumentFile(old);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPathName(), File("self.bos"));
    EXPECT_EQ(ReadAll(old), oldBytes);
    // Refusing the link must also leave it in place, not replaced by a regular file.
    EXPECT_TRUE(fs::is_symlink(File("link.bos")));
    EXPECT_EQ(ui.prompts.Requests().size(), 3u);
    const CStringArray texts = ui.messages.Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1], FormatMessageId(kMsgNewNameIsOldFile, old));
    EXPECT_EQ(texts[2], FormatMessageId(kMsgNewNameIsOldFile, File("link.bos")));
    doc->OnCloseDocument();
}

TEST_F(FileConversionTest, ConvertFileStopsAtTheFirstFileThatGivesNoDocument) {
    const CString first = OldStyle("one.out", 1023);
    const CString second = File("two.txt");
    // Two bytes under an extension that belongs to none of the old kinds, so no converter can
    // recognise the file.
    WriteAll(second, {'?', '?'});
    const CString third = OldWorkform("three.frm", 512);
    const CString fourth = OldStyle("four.out", 1023);

    struct Case {
        const char* name;
        CStringArray chosen;
        std::vector<int> answers;
        CStringArray newNames;
        CStringArray made;      // new files that exist afterwards
        CStringArray notMade;
        bool unknownShown;
    };
    // In the first row one.out converts, two.txt is not recognised and three.frm is not reached.
    // In the second, four.out converts, the No to three.frm ends the run without the unknown-file
    // message, and one.out is not reached.
    const Case cases[] = {
        {"the second unrecognised", {first, second, third}, {IDYES}, {File("one.bos")}, {File("one.bos")},
         {File("three.bwf")}, true},
        {"the second declined", {fourth, third, first}, {IDYES, IDNO}, {File("four.bos")}, {File("four.bos")},
         {File("three.bwf"), File("one.bos")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first row leaves one.bos behind, which the second lists as not made, so earlier
        // results have to go before each run.
        for (const CString& f : {File("one.bos"), File("four.bos"), File("three.bwf")})
            if (CFile::Exists(f)) CFile::Remove(f);
        ui.messages.Clear();
        for (int a : c.answers) ui.messages.QueueAnswers({a});
        // The stored type 3 differs from the filter 2 chosen below, so the checks can tell the
        // value the dialog starts with from the one saved afterwards.
        ui.profile.WriteInt("Directories", "Initial Convert Type", 3);
        bxtest::FilePromptAnswer chosen;
        chosen.paths = c.chosen;
        chosen.filterIndex = 2;
        // The answer to the Convert File dialog is queued ahead of the new names, because that
        // dialog comes first and each converted file then asks for its own name.
        ui.prompts.QueueAnswer(chosen);
        for (const CString& n : c.newNames) ui.prompts.QueuePath(n);
        const std::size_t before = ui.prompts.Requests().size();
        app->OnConvertFile();

        ASSERT_GT(ui.prompts.Requests().size(), before);
        // The request at index before is the Convert File dialog; later ones are the prompts for
        // new names.
        const FilePromptRequest& dialog = ui.prompts.Requests()[before];
        EXPECT_EQ(dialog.title, "Convert File");
        EXPECT_TRUE(dialog.allowMultiple);
        EXPECT_EQ(dialog.filterIndex, 3) << "the dialog starts with the stored type";
        EXPECT_EQ(dialog.filter,
                  "Databases (*.dat)|*.dat|Output Styles (*.out;*.bnc)|*.out;*.bnc|Term/Journal Lists (*.lst)|*.lst|"
                  "Workforms (*.frm)|*.frm|All Files (*.*)|*.*||");
        EXPECT_EQ(ui.profile.GetInt("Directories", "Initial Convert Type"), std::optional<int>(2));
        EXPECT_EQ(ui.profile.GetString("Directories", "Initial Convert Path"), std::optional<CString>(dir.Path()));
        for (const CString& f : c.made) EXPECT_TRUE(CFile::Exists(f)) << f;
        for (const CString& f : c.notMade) EXPECT_FALSE(CFile::Exists(f)) << f;
        // Built for both rows, since the second must show that this message does not appear when a
        // file is merely declined.
        const CString unknown = FormatMessageId(5208, second);
        const CStringArray texts = ui.messages.Texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), unknown), c.unknownShown ? 1 : 0);
        for (CDocument* doc : app->GetDocManager()->GetDocuments()) doc->OnCloseDocument();
    }
}

}  // namespace
