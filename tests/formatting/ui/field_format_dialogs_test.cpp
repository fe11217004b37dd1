// The field-format dialogs and sheets as the user drives them: what each
// control accepts and refuses, that OK keeps the record's archive form and
// Cancel keeps nothing, the journal list choices, and the style-level
// commands (section stored, journal path set, one style-changed notice).
// Screenshot: <build>/screenshots/style_author_format.png.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <filesystem>
#include <fstream>

#include "formatting/output_style_doc.h"
#include "formatting/ui/author_format_sheet.h"
#include "formatting/ui/field_format_dialogs.h"
#include "formatting/ui/style_field_format.h"
#include "base/path_parts.h"
#include "framework/file_locations.h"
#include "framework/file_locations_recent.h"
#include "framework/style_change_notifier.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/styled_text_control.h"
#include "storage/ui/styled_text_exchange.h"
#include "tests/formatting/record_bytes.h"
#include "tests/formatting/style_test_app.h"
#include "tests/formatting/ui/screenshot.h"

namespace fmttest {
namespace {

// ---- Driving the dialogs -------------------------------------------------------------

// What the user does on one page (a sheet's page or a dialog's body).
using PageAction = std::function<void(CPropertyPage&)>;

// Types text into a control as the user would: a styled-text control is
// marked modified, an edit or combo box gets the text, a radio button or a
// check box given "" is clicked.
void Type(CPropertyPage& page, int id, const CString& text) {
    QWidget* control = page.GetDlgItem(id);
    // In a helper, ASSERT leaves just the helper. The calling driver goes on, with the failure
    // recorded under this control id.
    ASSERT_NE(control, nullptr) << id;
    if (auto* styled = qobject_cast<CStyledTextControl*>(control)) {
        SetControlStyledText(*styled, CStyledString(text));
        // The flag stands for the user's typing; the text itself has been set by code in the line
        // above.
        styled->SetModify(true);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control); button != nullptr && text.empty()) {
        // Clicking, rather than setting the state, lets the button's own handling run. A button
        // given some text does not come here but goes to SetControlText.
        button->click();
    } else {
        page.SetControlText(id, text);
    }
}

// A driver that acts on page pageIndex (sheets) or the body (dialogs), then
// presses OK (or Cancel). shown receives the window for further checks.
FormatDialogDriver Press(int pageIndex, PageAction act, bool ok = true,
                         std::function<void(QDialog&)> shown = {}) {
    // Everything is captured by value, because the driver runs after Press has returned, when the
    // dialog is opened.
    return [=](QDialog& dialog) {
        if (shown) shown(dialog);
        // One driver serves both kinds of window. For a sheet the page is made active before it is
        // used; for a plain dialog pageIndex is ignored. The reference cast throws if the window
        // is neither kind, so a wrong dialog cannot pass unnoticed.
        if (auto* sheet = dynamic_cast<CPropertySheet*>(&dialog)) {
            sheet->SetActivePage(pageIndex);
            act(*sheet->GetPage(pageIndex));
        } else {
            act(dynamic_cast<CFormatDialog&>(dialog).Body());
        }
        if (ok)
            dialog.accept();
        else
            dialog.reject();
        // A refused OK leaves the window visible. The driver then answers IDCANCEL, so the edit
        // ends as not accepted instead of waiting for a correction that will not come.
        return dialog.isVisible() ? IDCANCEL : dialog.result();
    };
}

// The two author sheets have an editing function of their own. Overload resolution prefers these
// exact matches to the template below, so the helpers can call Edit for any record type used here.
bool Edit(CAuthorFormatSheet& r) { return EditAuthorFormat(nullptr, r); }
bool Edit(CInTextAuthorFormatSheet& r) { return EditAuthorFormat(nullptr, r); }
template <class Record>
bool Edit(Record& r) {
    return EditFieldFormatRecord(nullptr, r);
}

// The record's archive bytes on both sides of one edit. Comparing them shows any change that would
// be stored, without naming the members.
struct Outcome {
    bool ok = false;
    Bytes before;
    Bytes after;
};

// A default Record edited through its dialog with driver.
template <class Record>
Outcome EditDefault(FormatDialogDriver driver) {
    Record record;
    Outcome out;
    out.before = Store(record);
    // The scope lasts until the function returns, so the driver is in place while Edit opens the
    // dialog.
    CFormatDialogDriverScope scope(std::move(driver));
    out.ok = Edit(record);
    out.after = Store(record);
    return out;
}

// The archive of a default Record changed by change.
template <class Record>
std::function<Bytes()> Changed(std::function<void(Record&)> change) {
    // The work is put off until the returned function is called, so building the table of cases
    // creates no records.
    return [change] {
        Record r;
        change(r);
        return Store(r);
    };
}

template <class Record>
std::function<Outcome()> Typing(int page, int id, CString text) {
    // Nothing is opened yet: the outer function runs the dialog when a case is tested. The id and
    // the text are copied into the inner one, which outlives this call.
    return [=] { return EditDefault<Record>(Press(page, [=](CPropertyPage& p) { Type(p, id, text); })); };
}

class FieldFormatDialogsTest : public StyleTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the application exists around
        // the recent list and the listener.
        StyleTest::SetUp();
        // The recent journal lists are shared by the whole program. Entries left from another test
        // would change the choices and their order here.
        GetRecentJournalLists().RemoveAll();
        // The listener keeps a pointer to this fixture, so TearDown has to remove it; a later
        // notice would otherwise write to a destroyed list.
        token = style_change::AddListener([this](const CString& path) { notices.push_back(path); });
    }
    void TearDown() override {
        style_change::RemoveListener(token);
        GetRecentJournalLists().RemoveAll();
        StyleTest::TearDown();
    }
    // A journal list file in the default list folder.
    CString MakeList(const CString& name) {
        // The name is appended directly, so this relies on the folder ending in a separator.
        const CString folder = GetDefaultListFolder();
        std::filesystem::create_directories(folder);
        const CString path = folder + name;
        // The stream is a temporary and closes at the end of this statement, so the file is on
        // disk before the path is returned.
        std::ofstream(path) << "list";
        return path;
    }

    // Identifies the listener, so that TearDown removes this one.
    int token = 0;
    // The style path from each notice, in the order received. The size gives the number of notices
    // since the last clear.
    CStringArray notices;
};

using RefSheet = CAuthorFormatSheet;
using InSheet = CInTextAuthorFormatSheet;

// ---- Acceptance of the controls --------------------------------------------------------

TEST_F(FieldFormatDialogsTest, EachControlAcceptsItsLimitAndRefusesPastIt) {
    struct Case {
        const char* what;
        std::function<Outcome()> run;
        UINT refusal;                   // 0: accepted
        // Left empty for a refused case. Calling an empty std::function throws, so it is called
        // only when refusal is 0.
        std::function<Bytes()> stored;  // accepted: the record's archive afterwards
    };
    // Control ids repeat with different meanings, so an id counts only together with its record
    // type and page: 2239 is "if at least" on page 0 and "between two" on page 1, and 2243 is the
    // replacement text in one sheet but a count in the other. The limits differ as well: 32768 is
    // accepted for a count in the reference list sheet and refused in the in-text sheet. List
    // texts may have 255 characters, separators 63.
    const Case cases[] = {
        {"list: if at least 32768", Typing<RefSheet>(0, 2239, "32768"), 0,
         Changed<RefSheet>([](RefSheet& r) { r.m_listPage.m_nIfAtLeast = 32768; })},
        {"list: list first 32769", Typing<RefSheet>(0, 2240, "32769"), kMsgIntegerRange, {}},
        {"list: list first 0", Typing<RefSheet>(0, 2240, "0"), 0,
         Changed<RefSheet>([](RefSheet& r) { r.m_listPage.m_nListFirst = 0; })},
        {"list: if at least -1", Typing<RefSheet>(0, 2239, "-1"), kMsgIntegerRange, {}},
        {"in-text list: first if at least 32768", Typing<InSheet>(0, 2239, "32768"), kMsgIntegerRange, {}},
        {"in-text list: later list first 32768", Typing<InSheet>(0, 2243, "32768"), kMsgIntegerRange, {}},
        {"in-text list: later if at least 32000", Typing<InSheet>(0, 2242, "32000"), 0,
         Changed<InSheet>([](InSheet& r) { r.m_listPage.m_nLaterIfAtLeast = 32000; })},
        {"in-text list: first list first 0", Typing<InSheet>(0, 2240, "0"), 0,
         Changed<InSheet>([](InSheet& r) { r.m_listPage.m_nFirstListFirst = 0; })},
        {"list: abbreviation 255", Typing<RefSheet>(0, 2241, Chars(255)), 0,
         Changed<RefSheet>([](RefSheet& r) { r.m_listPage.m_strAbbreviation = CStyledString(Chars(255)); })},
        {"list: replacement 256", Typing<RefSheet>(0, 2243, Chars(256)), kMsgStringTooLong, {}},
        {"in-text list: later abbreviation 256", Typing<InSheet>(0, 2244, Chars(256)), kMsgStringTooLong, {}},
        {"in-text list: substitute 255", Typing<InSheet>(0, 2245, Chars(255)), 0,
         Changed<InSheet>([](InSheet& r) { r.m_listPage.m_strSubstitute = CStyledString(Chars(255)); })},
        {"separators: between two 63", Typing<RefSheet>(1, 2239, Chars(63)), 0,
         Changed<RefSheet>([](RefSheet& r) { r.m_separatorsPage.m_strBetweenTwo = CStyledString(Chars(63)); })},
        {"separators: before last 64", Typing<InSheet>(1, 2241, Chars(64)), kMsgStringTooLong, {}},
        {"text: multiple following 64", Typing<RefSheet>(3, 2242, Chars(64)), kMsgStringTooLong, {}},
        {"names: other capitals entire name", Typing<RefSheet>(2, 2254, ""), 0,
         Changed<RefSheet>([](RefSheet& r) { r.m_namesPage.m_nOtherCapitals = 2; })},
        {"names: first order Last", Typing<RefSheet>(2, 2233, "Last"), 0,
         Changed<RefSheet>([](RefSheet& r) { r.m_namesPage.m_nFirstOrder = kNameOrderLast; })},
        {"list: repeated authors suppressed", Typing<RefSheet>(0, 2254, ""), 0,
         Changed<RefSheet>([](RefSheet& r) { r.m_listPage.m_nRepeatedAuthors = kRepeatedAuthorsSuppress; })},
        {"date: first separator 63", Typing<CDateFormatDlg>(0, 2239, Chars(63)), 0,
         Changed<CDateFormatDlg>([](CDateFormatDlg& r) { r.m_strFirstSeparator = CStyledString(Chars(63)); })},
        {"date: second separator 64", Typing<CDateFormatDlg>(0, 2240, Chars(64)), kMsgStringTooLong, {}},
        {"date: year format Roman", Typing<CDateFormatDlg>(0, 2238, "Roman (MCMXCV)"), 0,
         Changed<CDateFormatDlg>([](CDateFormatDlg& r) { r.m_nYearFormat = kYearFormatRoman; })},
        {"keyword: separator 64", Typing<CKeywordFormatDlg>(0, 2239, Chars(64)), kMsgStringTooLong, {}},
        {"keyword: separator 63", Typing<CKeywordFormatDlg>(0, 2239, Chars(63)), 0,
         Changed<CKeywordFormatDlg>([](CKeywordFormatDlg& r) { r.m_strSeparator = CStyledString(Chars(63)); })},
        {"pages: range preceding 64", Typing<CPageNumberFormatDlg>(0, 2241, Chars(64)), kMsgStringTooLong, {}},
        {"pages: button 2252", Typing<CPageNumberFormatDlg>(0, 2252, ""), 0,
         Changed<CPageNumberFormatDlg>([](CPageNumberFormatDlg& r) { r.m_nRangeFormat = 4; })},
        {"pages: button 2253", Typing<CPageNumberFormatDlg>(0, 2253, ""), 0,
         Changed<CPageNumberFormatDlg>([](CPageNumberFormatDlg& r) { r.m_nRangeFormat = 3; })},
        {"title: Headline", Typing<CTitleFormatDlg>(0, 2233, "Headline"), 0,
         Changed<CTitleFormatDlg>([](CTitleFormatDlg& r) { r.m_nTitleCase = kTitleCaseHeadline; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The scripted message box collects messages for the whole test, so it is emptied before
        // each case.
        ui.messages.Clear();
        const Outcome out = c.run();
        if (c.refusal == 0) {
            EXPECT_TRUE(out.ok);
            EXPECT_TRUE(ui.messages.Messages().empty());
            // Comparing the full archive with a default record changed in one member shows that
            // the value arrived and that nothing else moved.
            EXPECT_EQ(out.after, c.stored());
        } else {
            EXPECT_FALSE(out.ok);
            EXPECT_EQ(out.after, out.before);
            const auto& shown = ui.messages.Messages();
            // Exactly one message is expected; a second one would mean that the same value was
            // checked and reported twice.
            EXPECT_EQ(shown.size(), 1u);
            // The count above is only an EXPECT, so this guard keeps front() from being called on
            // an empty list.
            if (!shown.empty()) {
                EXPECT_EQ(shown.front().helpId, c.refusal);
            }
        }
    }
}

// ---- OK keeps the archive form; Cancel keeps nothing ------------------------------------

TEST_F(FieldFormatDialogsTest, OkKeepsTheArchiveFormAndCancelKeepsNothing) {
    // Untouched: OK stores the default sheet's bytes as the layout spells them.
    const Outcome untouched = EditDefault<RefSheet>(Press(0, [](CPropertyPage&) {}));
    EXPECT_TRUE(untouched.ok);
    ByteString defaults;
    // The counts are 16-bit with the low byte first: after the leading byte, 01 00 is list first 1
    // and 04 00 is if at least 4.
    defaults({0x00, 0x01, 0x00, 0x04, 0x00}).Plain(" and others")({0x00}).Plain("Anon.")({0x00}).Plain("-----");
    defaults.Plain(" and ").Plain(", ").Plain(", and ")({1, 0, 0, 1, 0, 0}).Plain("").Plain("").Plain("").Plain("");
    EXPECT_EQ(untouched.after, defaults.bytes());

    // Edits on two pages: list first 2 and if at least 3 (both uint16, list
    // first first), a separator typed on the Separators page.
    const Outcome edited = EditDefault<RefSheet>([](QDialog& dialog) {
        auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
        // The ids run against the archive order: 2240 is stored first and 2239 second. Typing 2
        // and 3 therefore gives 02 00 03 00 in the expected bytes.
        Type(*sheet.GetPage(0), 2240, "2");
        Type(*sheet.GetPage(0), 2239, "3");
        sheet.SetActivePage(1);
        Type(*sheet.GetPage(1), 2240, "; ");
        sheet.accept();
        return sheet.result();
    });
    EXPECT_TRUE(edited.ok);
    ByteString expected;
    expected({0x00, 0x02, 0x00, 0x03, 0x00}).Plain(" and others")({0x00}).Plain("Anon.")({0x00}).Plain("-----");
    // Apart from the two counts, just the second separator differs from the defaults: "; " takes
    // the place of ", ". Edits made on two pages thus reach the record with a single OK.
    expected.Plain(" and ").Plain("; ").Plain(", and ")({1, 0, 0, 1, 0, 0}).Plain("").Plain("").Plain("").Plain("");
    EXPECT_EQ(edited.after, expected.bytes());

    // The in-text sheet: its counts archived list first before if at least.
    const Outcome inText = EditDefault<InSheet>(Press(0, [](CPropertyPage& page) {
        Type(page, 2239, "7");  // first if at least
        Type(page, 2243, "5");  // later list first
    }));
    EXPECT_TRUE(inText.ok);
    ByteString inTextList;
    // Each pair of counts has one typed and one default value. The first pair is 1 and 7, the
    // later pair 5 and 4, so a value written into the wrong place of its pair would show.
    inTextList({0x00, 0x01, 0x00, 0x07, 0x00}).Plain(" and others")({0x00, 0x05, 0x00, 0x04, 0x00});
    inTextList.Plain(" and others")({0x00}).Plain("Anon.");
    // Only the leading bytes spelled out above are compared; the records of the other pages follow
    // them.
    EXPECT_EQ(Bytes(inText.after.begin(), inText.after.begin() + static_cast<long>(inTextList.bytes().size())),
              inTextList.bytes());

    // The default date record through its dialog: 01 02 "/" 03 "/" 03 03 00 01 00.
    const Outcome date = EditDefault<CDateFormatDlg>(Press(0, [](CPropertyPage&) {}));
    ByteString dateBytes;
    dateBytes({0x01, 0x02}).Plain("/")({0x03}).Plain("/")({0x03, 0x03, 0x00, 0x01, 0x00});
    EXPECT_EQ(date.after, dateBytes.bytes());

    // Cancel after edits on every kind of control keeps the record as it was.
    const Outcome cancelled = EditDefault<RefSheet>(Press(
        0,
        [](CPropertyPage& page) {
            // The empty text makes this a click, as does the one on 2253, so buttons, a count and
            // a styled text are all changed before Cancel.
            Type(page, 2231, "");
            Type(page, 2239, "9");
            Type(page, 2241, " et al.");
            Type(page, 2253, "");
        },
        false));
    EXPECT_FALSE(cancelled.ok);
    // Equal bytes mean that the values typed into the controls reach the record with OK and not
    // before.
    EXPECT_EQ(cancelled.after, cancelled.before);
    const Outcome cancelledDate = EditDefault<CDateFormatDlg>(Press(
        0, [](CPropertyPage& page) { Type(page, 2239, "-"), Type(page, 2232, ""); }, false));
    EXPECT_FALSE(cancelledDate.ok);
    EXPECT_EQ(cancelledDate.after, cancelledDate.before);
}

// A refused page keeps the sheet open on it; correcting the value then
// lets OK through, and the record gets only the corrected value.
TEST_F(FieldFormatDialogsTest, ARefusedPageKeepsTheSheetUntilCorrected) {
    RefSheet record;
    int attempts = 0;
    // Capturing by reference works here because the driver runs inside the Edit call below, while
    // these locals are still alive.
    CFormatDialogDriverScope scope([&](QDialog& dialog) {
        auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
        sheet.SetActivePage(1);
        // 64 characters is one more than a separator may have.
        Type(*sheet.GetPage(1), 2239, Chars(64));
        // Leaving a page checks it just as OK does. The sheet refuses the change and stays on page
        // 1.
        EXPECT_FALSE(sheet.SetActivePage(2));
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        sheet.accept();
        ++attempts;
        // A refused accept must not hide the sheet, because the user corrects the value in the
        // same window.
        EXPECT_TRUE(sheet.isVisible());
        Type(*sheet.GetPage(1), 2239, " & ");
        sheet.accept();
        ++attempts;
        EXPECT_FALSE(sheet.isVisible());
        return sheet.result();
    });
    EXPECT_TRUE(Edit(record));
    EXPECT_EQ(attempts, 2);
    // One message comes from the refused change of page and one from the refused OK. The corrected
    // value adds none.
    EXPECT_EQ(ui.messages.Messages().size(), 2u);
    RefSheet expected;
    expected.m_separatorsPage.m_strBetweenTwo = CStyledString(" & ");
    EXPECT_EQ(Store(record), Store(expected));
}

TEST_F(FieldFormatDialogsTest, TheSheetsAndDialogsShowTheirCaptionsAndPages) {
    struct Case {
        const char* what;
        std::function<void()> run;
        const char* caption;
    };
    QString caption;
    QStringList tabs;
    // Starts as true, so the later check for false passes only if the driver has really looked at
    // the button.
    bool apply = true;
    // The driver reads the window and answers IDCANCEL, which is why each Edit below is expected
    // to return false.
    const auto look = [&](QDialog& dialog) {
        caption = dialog.windowTitle();
        // The names are collected again for each window, so the tabs of an earlier sheet cannot
        // pass for those of a later one.
        tabs.clear();
        if (auto* sheet = dynamic_cast<CPropertySheet*>(&dialog)) {
            for (int i = 0; i < sheet->GetTabControl().count(); ++i) tabs << sheet->GetTabControl().tabText(i);
            apply = sheet->ApplyButton().isVisible();
        }
        return IDCANCEL;
    };
    CFormatDialogDriverScope scope(look);
    // The caption belongs to the record and is picked by index: index 2 of the author captions is
    // the one for field 16.
    RefSheet author16(kAuthorFormatCaptions[2]);
    EXPECT_FALSE(Edit(author16));
    EXPECT_EQ(caption, "Author (16) Formatting");
    EXPECT_EQ(tabs, (QStringList{"Author List", "Separators", "Names", "Text"}));
    EXPECT_FALSE(apply);
    InSheet inText(kAuthorFormatCaptions[0]);
    EXPECT_FALSE(Edit(inText));
    EXPECT_EQ(tabs, (QStringList{"Author List", "Separators", "Names", "Text"}));
    CTitleFormatDlg title(kTitleFormatCaptions[0]);
    EXPECT_FALSE(Edit(title));
    EXPECT_EQ(caption, "Title (04) Formatting");
    CDateFormatDlg date(kDateFormatCaptions[2]);
    EXPECT_FALSE(Edit(date));
    EXPECT_EQ(caption, "Date (21) Formatting");
    // Made without a caption argument, so the title comes from the record's own default.
    CPageNumberFormatDlg pages;
    EXPECT_FALSE(Edit(pages));
    EXPECT_EQ(caption, "Page Number Formatting");
}

// ---- The journal dialog ------------------------------------------------------------------

TEST_F(FieldFormatDialogsTest, JournalListChoicesPathCheckAndBrowse) {
    const CString medicine = MakeList("Medicine.bjl");
    const CString physics = MakeList("Physics.bjl");
    // This file lies outside the default list folder, so its shown form keeps the folder and loses
    // just the extension.
    const CString elsewhere = dir.File("Other.bjl");
    std::ofstream(elsewhere) << "list";
    // The newest entry comes first. Physics is added before Medicine, so the list shows Medicine
    // above it.
    GetRecentJournalLists().Add(physics);
    GetRecentJournalLists().Add(medicine);

    // The list: "[None]", then the recent lists abbreviated; an empty path
    // shows "[None]".
    CJournalFormatDlg record;
    QStringList items;
    QString shown;
    // This scope stays open to the end of the test. The scopes in the loops below are nested in
    // it, and their drivers act while they last.
    CFormatDialogDriverScope look([&](QDialog& dialog) {
        auto& wnd = dynamic_cast<CJournalFormatWnd&>(dialog);
        items.clear();
        for (int i = 0; i < wnd.List().count(); ++i) items << wnd.List().itemText(i);
        shown = wnd.List().currentText();
        return IDCANCEL;
    });
    EXPECT_FALSE(Edit(record));
    EXPECT_EQ(items, (QStringList{"[None]", "Medicine", "Physics"}));
    EXPECT_EQ(shown, "[None]");

    // A path whose file is missing is refused with 61729; "[None]" is valid.
    struct Case {
        const char* what;
        CString typed;
        bool accepted;
        CString path;
    };
    // What is typed may be a short name from the recent lists, which is turned back into its full
    // path, or a full path. "[None]" stands for the empty path.
    const Case cases[] = {
        {"missing file", "Missing", false, ""},
        {"abbreviated recent entry", "Physics", true, physics},
        {"full path elsewhere", elsewhere, true, elsewhere},
        {"none", "[None]", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.Clear();
        CJournalFormatDlg journal;
        // Starting from a real path separates the outcomes: a refusal must leave Medicine in
        // place, while "[None]" must clear it.
        journal.m_strJournalListPath = medicine;
        CFormatDialogDriverScope scope(Press(0, [&](CPropertyPage& page) { Type(page, 2234, c.typed); }));
        EXPECT_EQ(Edit(journal), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(ui.messages.Messages().empty());
            EXPECT_EQ(journal.m_strJournalListPath, c.path);
        } else {
            // An ASSERT, since Single below needs exactly one message.
            ASSERT_EQ(ui.messages.Messages().size(), 1u);
            EXPECT_EQ(ui.messages.Single().helpId, 61729u);
            EXPECT_EQ(journal.m_strJournalListPath, medicine);
        }
    }

    // "...": the picker starts in the folder of the path shown (the default
    // list folder when none is shown); the chosen file enters the recent
    // lists and the list even though the dialog is then cancelled.
    struct Browse {
        const char* what;
        CString path;
        CString folder;
        CString chosen;
        CString shownAfter;  // the chosen path as the list shows it
    };
    // In the second case a made-up file name is added to the default folder and taken off again by
    // GetFolder, so the expected folder has the form GetFolder gives. The last 4 characters cut
    // from the path are ".bjl".
    const Browse browses[] = {
        {"from a path elsewhere", elsewhere, CPathParts(elsewhere).GetFolder(), medicine, "Medicine"},
        {"from no path", "", CPathParts(GetDefaultListFolder() + "x.bjl").GetFolder(), elsewhere,
         elsewhere.substr(0, elsewhere.size() - 4)},
    };
    for (const Browse& b : browses) {
        SCOPED_TRACE(b.what);
        // Requests pile up over the test, so the count is taken before the click and must be one
        // higher afterwards.
        const std::size_t asked = ui.prompts.Requests().size();
        // The answer is queued before the button is clicked, because the picker asks for it during
        // the click.
        ui.prompts.QueuePath(b.chosen);
        CJournalFormatDlg browsed;
        browsed.m_strJournalListPath = b.path;
        CFormatDialogDriverScope browse([&](QDialog& dialog) {
            auto& wnd = dynamic_cast<CJournalFormatWnd&>(dialog);
            wnd.BrowseButton().click();
            // Read straight after the click, while the dialog is still open, to show that the
            // chosen file is selected at once.
            shown = wnd.List().currentText();
            items.clear();
            for (int i = 0; i < wnd.List().count(); ++i) items << wnd.List().itemText(i);
            dialog.reject();
            return IDCANCEL;
        });
        EXPECT_FALSE(Edit(browsed));
        ASSERT_EQ(ui.prompts.Requests().size(), asked + 1);
        EXPECT_EQ(ui.prompts.Requests().back().initialDir, b.folder);
        const QString abbreviated = QString::fromStdString(b.shownAfter);
        EXPECT_EQ(shown, abbreviated);
        EXPECT_TRUE(items.contains(abbreviated));
        // Choosing a file puts it at the front of the recent lists immediately. Cancel does not
        // take it out again, while the record below keeps its old path.
        EXPECT_EQ(GetRecentJournalLists().GetEntries().at(0), b.chosen);
        EXPECT_EQ(browsed.m_strJournalListPath, b.path);
    }
}

// ---- The commands over a style ---------------------------------------------------------------

TEST_F(FieldFormatDialogsTest, WorkformCommandsStoreTheSectionAndNotifyOnce) {
    COutputStyleDoc* doc = NewStyle();
    ASSERT_NE(doc, nullptr);
    const CString stylePath = File("notify.bos");
    // Saving gives the style the path that the notices must carry and leaves it unmodified, so the
    // later checks on IsModified depend on the edits alone.
    ASSERT_TRUE(doc->OnSaveDocument(stylePath));
    const std::uint16_t workform = 5;
    // The test needs a workform without a section, to tell a section created by OK from one that
    // was there before.
    ASSERT_FALSE(doc->HasSection(workform));

    // Cancel: no section, not modified, no notice.
    {
        CFormatDialogDriverScope scope(Press(0, [](CPropertyPage& page) { Type(page, 2239, "2"); }, false));
        EXPECT_FALSE(EditWorkformFieldFormat(nullptr, *doc, workform, 1));
    }
    EXPECT_FALSE(doc->HasSection(workform));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(notices.empty());

    // Authors (01) OK on a workform without a section creates one, empty
    // template, the edit in the field 1 sheet only.
    {
        CFormatDialogDriverScope scope(Press(0, [](CPropertyPage& page) { Type(page, 2239, "2"); }));
        EXPECT_TRUE(EditWorkformFieldFormat(nullptr, *doc, workform, 1));
    }
    ASSERT_TRUE(doc->HasSection(workform));
    EXPECT_TRUE(doc->IsModified());
    // Comparing the whole list checks the path and also that there was one notice, not one for
    // each changed record or page.
    EXPECT_EQ(notices, (CStringArray{stylePath}));
    COutputStyleSection expected;
    // Field 1 has its author record at index 0, and 2239 is "if at least" in this sheet. The other
    // records of the new section must be the defaults.
    expected.m_authorFormat[0].m_listPage.m_nIfAtLeast = 2;
    EXPECT_EQ(doc->GetSectionImage(workform), Store(expected));

    // The journal dialog shows the style's path and sets it on OK; the
    // section keeps its other records.
    const CString list = MakeList("Chemistry.bjl");
    notices.clear();
    QString shown;
    {
        // Press calls the second function before the action, so shown holds what the dialog
        // displayed on opening, not the path typed afterwards.
        CFormatDialogDriverScope scope(Press(
            0, [&](CPropertyPage& page) { Type(page, 2234, list); }, true,
            [&](QDialog& dialog) { shown = dynamic_cast<CJournalFormatWnd&>(dialog).List().currentText(); }));
        EXPECT_TRUE(EditWorkformFieldFormat(nullptr, *doc, workform, 10));
    }
    EXPECT_EQ(shown, "[None]");
    EXPECT_EQ(doc->m_strJournalListPath, list);
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(doc->GetSectionImage(workform), Store(expected));  // the path is never archived
    {
        // The section is a different one, the default at 0xFFFF, yet the dialog shows the path
        // just set. The path belongs to the style as a whole and not to a section.
        CFormatDialogDriverScope scope(Press(0, [](CPropertyPage&) {}, false, [&](QDialog& dialog) {
            shown = dynamic_cast<CJournalFormatWnd&>(dialog).List().currentText();
        }));
        EXPECT_FALSE(EditWorkformFieldFormat(nullptr, *doc, 0xFFFF, 10));
    }
    // The list lies in the default list folder, so it is shown without folder and extension.
    EXPECT_EQ(shown, "Chemistry");
    // Looking at the dialog and cancelling must not create the section.
    EXPECT_FALSE(doc->HasSection(0xFFFF));

    // The in-text commands edit the in-text section's records (the in-text
    // sheet), and notify once.
    notices.clear();
    {
        CFormatDialogDriverScope scope(Press(0, [](CPropertyPage& page) { Type(page, 2243, "3"); }));
        EXPECT_TRUE(EditInTextFieldFormat(nullptr, *doc, 7));
    }
    // Field 7 has its author record at index 1, and 2243 is "later list first" in the in-text
    // sheet.
    EXPECT_EQ(doc->m_inTextSection.m_authorFormat[1].m_listPage.m_nLaterListFirst, 3);
    EXPECT_EQ(notices.size(), 1u);
    // Taken after the accepted edit, so the cancelled one below is measured against the current
    // state and not against the defaults.
    const Bytes inTextBefore = Store(doc->m_inTextSection);
    {
        CFormatDialogDriverScope scope(Press(0, [](CPropertyPage& page) { Type(page, 2233, "Uppercase"); }, false));
        EXPECT_FALSE(EditInTextFieldFormat(nullptr, *doc, 9));
    }
    EXPECT_EQ(Store(doc->m_inTextSection), inTextBefore);
    // The list was not cleared after the accepted command, so a size still at 1 means that the
    // cancelled one sent no notice.
    EXPECT_EQ(notices.size(), 1u);
}

// The picture is taken inside the driver, because the dialog exists only while Edit is running.
// The driver answers IDCANCEL, so the edit is expected to return false.
TEST_F(FieldFormatDialogsTest, ScreenshotOfTheAuthorSheet) {
    RefSheet record(kAuthorFormatCaptions[0]);
    CFormatDialogDriverScope scope([](QDialog& dialog) {
        SaveScreenshot(dialog, "style_author_format.png");
        return IDCANCEL;
    });
    EXPECT_FALSE(Edit(record));
}

}  // namespace
}  // namespace fmttest
