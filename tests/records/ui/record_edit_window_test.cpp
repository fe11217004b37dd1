// The record editor as a user meets it, in the whole program on the
// offscreen platform: a record opened from the database shows one edit per
// field of its workform ("Journal, Article") and "---" for a field outside
// it that holds text; rows 4 px apart, edits 21 px narrower with list
// buttons; a read-only database draws no list buttons and its edits cannot
// be changed; bold and the positions toggle on the selection; the workform
// box takes the workform of its item; typing, saving with F10 and Next; and
// a screenshot of a generated record.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "base/option_settings.h"
#include "framework/ui/grid_list_window.h"
#include "base/window_placement.h"
#include "framework/ui/qt_text.h"
#include "framework/ui/font_dlg.h"
#include "platform/ui/styled_text_control.h"
#include "records/record_edit_view.h"
#include "records/ui/insert_term_dialog.h"
#include "records/ui/record_edit_frame.h"
#include "records/ui/record_edit_options_page.h"
#include "resources/commands.h"
#include "storage/db/workform.h"
#include "storage/ui/styled_text_exchange.h"
#include "tests/records/ui/record_window_fixture.h"

namespace rectest {
namespace {

// Drives the record editor through the running program, from the database window to the stored
// file. A test opens the database that SetUp generated, usually adds a record with known fields,
// and opens it in an editor frame found again by its record pointer. It then acts through keys,
// routed commands or toolbar boxes, and checks the form, the record held by the editor and
// sometimes a second copy loaded from the database. Settings, the workform list and the installed
// prompts outlive a test, so tests that replace them put a known state back at their end.
class RecordEditWindowTest : public RecordWindowTest {
protected:
    // The database file is made here but not opened, so a test can still add a record to it,
    // register a workform or write a window placement before the first window reads them.
    void SetUp() override {
        RecordWindowTest::SetUp();
        StartProgram();
        path = dir.File("editor.bdt");
        MakeDatabase(path, 20);
    }
    // Keeps the opened window in list and returns its document, or null when no window came up.
    // Tests assert on the result before they use either of them.
    DBDocument* OpenDatabase(UINT flags = 0) {
        list = OpenWindow(path, flags);
        return list != nullptr ? list->GetDBDocument() : nullptr;
    }
    // The editor frame showing record.
    RecordEditFrame* EditorOf(DBRecord* record) {
        // The sub-windows include the database's own list window, which the cast skips. The match
        // is by record pointer, so an editor that has moved on to another record is found under
        // the new record and no longer under the old one.
        for (QMdiSubWindow* sub : Frame().MdiArea().subWindowList()) {
            auto* frame = dynamic_cast<RecordEditFrame*>(sub);
            if (frame != nullptr && frame->View().GetRecord() == record) return frame;
        }
        return nullptr;
    }
    // Stores a record of workform "Journal, Article" with fields.
    LONG Store(DBDocument* doc, std::initializer_list<std::pair<int, const char*>> fields) {
        // Writes straight to the database without opening an editor. Fields not passed in stay
        // unset, which lets a test decide exactly which rows hold text.
        DBDatabase& db = doc->GetDatabase();
        DBRecord r;
        // The record is a local object, so its auto-delete flag is cleared before the database
        // works with it.
        r.m_bAutoDelete = false;
        r.SetDatabase(&db);
        r.SetWorkformID(0);
        for (const auto& [n, text] : fields) r.SetField(n, CStyledString(text));
        r.SetRecordNumber(db.GetNextRecordNumber());
        // Two different numbers are in play: the record number is the one the editor's toolbar
        // shows, while id is the key that AddRecord, LoadRecord and OpenRecord take. The id is
        // what callers get back, so it must not be compared with GetRecordNumber.
        const LONG id = db.GetFreeRecordNumber();
        db.AddRecord(r, id);
        db.Commit();
        return id;
    }
    // Returns null both when the record cannot be opened and when no editor frame shows it. The
    // event loop runs before the search so that the new frame has been set up when it is looked
    // for.
    RecordEditFrame* Edit(DBDocument* doc, LONG id) {
        DBRecord* record = doc->GetRecordTemplate().OpenRecord(id, TRUE);
        Settle();
        return record != nullptr ? EditorOf(record) : nullptr;
    }

    CString path;
    // Set by OpenDatabase and null before that; it is a plain pointer, so it must not be used once
    // the window has been closed and destroyed.
    DBQuickSearchFrame* list = nullptr;
};

TEST_F(RecordEditWindowTest, JournalArticleShowsItsFieldsAndDashesForAnotherWithText) {
    DBDocument* doc = OpenDatabase();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->HasRecordEditor());
    const CWorkform* wf = GetWorkformList().FindEntryByTitle("Journal, Article");
    ASSERT_NE(wf, nullptr);
    // Field 30 has to lie outside the workform, or the test would show nothing about fields that
    // appear just because they hold text.
    ASSERT_FALSE(wf->HasField(30));
    const LONG id = Store(doc, {{4, "A title"}, {30, "Outside"}});
    RecordEditFrame* frame = Edit(doc, id);
    ASSERT_NE(frame, nullptr);
    RecordEditWindow& form = frame->Form();
    int edits = 0;
    for (int n = 1; n <= kRecordFieldCount; ++n) {
        // Walks every field number and expects an edit exactly where the workform has the field or
        // where text was stored outside it. Field 4 belongs to the workform, so its text adds no
        // row, and the total is the workform's count plus one for field 30.
        const bool expected = wf->HasField(n) || n == 30;
        EXPECT_EQ(form.GetEdit(n) != nullptr, expected) << n;
        edits += form.GetEdit(n) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(edits, wf->GetFieldSet().GetCount() + 1);
    // The workform has no name for field 30, so dashes stand in for it. The number in brackets has
    // two digits, which gives "(04)" for field 4.
    EXPECT_EQ(form.GetLabelText(30), QStringLiteral("--- (30):"));
    EXPECT_EQ(form.GetLabelText(4), ToQString(wf->GetFieldName(4) + " (04):"));
    EXPECT_EQ(form.GetEdit(4)->GetText(), "A title");
    // The toolbar shows the record's workform and number.
    EXPECT_EQ(frame->WorkformBox()->currentText(), QStringLiteral("Journal, Article"));
    // Filling the edits and the toolbar must not count as a change by the user, or each record
    // merely looked at would appear modified.
    EXPECT_FALSE(frame->View().GetRecord()->IsModified());
}

TEST_F(RecordEditWindowTest, RowsFourApartAndNarrowerWithListButtons) {
    DBDocument* doc = OpenDatabase();
    ASSERT_NE(doc, nullptr);
    RecordEditFrame* frame = Edit(doc, Store(doc, {{4, "T"}}));
    ASSERT_NE(frame, nullptr);
    RecordEditWindow& form = frame->Form();
    // GetRow gives null for a field that is not shown, so rows holds the visible rows in field
    // order and neighbours in the vector are neighbours on the form.
    std::vector<const layout::Row*> rows;
    for (int n = 1; n <= kRecordFieldCount; ++n)
        if (const layout::Row* r = form.GetRow(n)) rows.push_back(r);
    ASSERT_GE(rows.size(), 2u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->edit.top - rows[i - 1]->edit.bottom, 4);
        EXPECT_GE(rows[i]->edit.Height(), 15);
        EXPECT_EQ(form.GetEdit(rows[i]->field)->geometry().height(), rows[i]->edit.Height());
    }
    ASSERT_NE(form.GetListButton(1), nullptr);
    EXPECT_EQ(form.GetListButton(2), nullptr);
    // Field 2 has no list button, yet its edit is narrowed as well: the buttons take a column from
    // the whole form. An edit 300 wide with buttons would be 321 wide without them.
    const int withButtons = form.GetRow(2)->edit.Width();
    g_ShowListButtons.Set(0);
    // The setting alone is just a stored value; this update makes the open editor lay out its rows
    // again and drop the buttons.
    doc->GetRecordTemplate().UpdateAllRecords(nullptr, 0);
    Settle();
    EXPECT_EQ(form.GetRow(2)->edit.Width(), withButtons + 21);
    EXPECT_EQ(form.GetListButton(1), nullptr);
    g_ShowListButtons.Set(1);
}

TEST_F(RecordEditWindowTest, ReadOnlyShowsTheFieldsWithoutButtonsOrEditing) {
    {
        // The record is written through a separate database object opened for exclusive use. It is
        // closed and gone at the end of the block, before the program opens the same file
        // read-only.
        DBDatabase db;
        db.SetPathName(path);
        ASSERT_TRUE(db.Open(CFile::modeReadWrite | CFile::shareExclusive));
        DBRecord r;
        r.m_bAutoDelete = false;
        r.SetDatabase(&db);
        r.SetWorkformID(0);
        r.SetField(4, CStyledString("Fixed"));
        r.SetRecordNumber(db.GetNextRecordNumber());
        db.AddRecord(r, db.GetFreeRecordNumber());
        db.Close();
    }
    DBDocument* doc = OpenDatabase(kOpenReadOnly);
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->GetDatabase().CanModify());
    // GetNext(-1) gives the first record id in the set, which need not be the record just added.
    // That is why the title's text is read below and compared with itself, not with "Fixed".
    RecordEditFrame* frame = Edit(doc, doc->GetDatabase().GetAllRecords().GetNext(-1));
    ASSERT_NE(frame, nullptr);
    RecordEditWindow& form = frame->Form();
    EXPECT_TRUE(form.IsReadOnly());
    for (int n = 1; n <= kRecordFieldCount; ++n) {
        EXPECT_EQ(form.GetListButton(n), nullptr) << n;
        if (CStyledTextControl* e = form.GetEdit(n)) {
            EXPECT_TRUE(e->isReadOnly()) << n;
        }
    }
    CStyledTextControl* title = form.GetEdit(4);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    const CString before = title->GetText();
    title->setFocus();
    QTest::keyClicks(title, "xyz");
    EXPECT_EQ(title->GetText(), before);
    EXPECT_FALSE(frame->View().GetRecord()->IsModified());
    frame->Form().FocusField(4);
    // Passes in either of two cases: the bold command is not handled, or it is handled and leaves
    // the title without bold. What counts is that the text keeps its style.
    EXPECT_FALSE(frame->RouteCommand(cmd::ID_TEXT_BOLD) && title->GetSelStyleCheck(kEngineBold) != 0);
}

TEST_F(RecordEditWindowTest, BoldAndPositionsToggleOnTheSelection) {
    DBDocument* doc = OpenDatabase();
    ASSERT_NE(doc, nullptr);
    RecordEditFrame* frame = Edit(doc, Store(doc, {{4, "abcdef"}}));
    ASSERT_NE(frame, nullptr);
    CStyledTextControl* e = frame->Form().GetEdit(4);
    ASSERT_NE(e, nullptr);
    frame->Form().FocusField(4);
    // Asks the editor's own update handler for a command's check state, as a menu or button would:
    // 0 is off, 1 is on, 2 is a selection that is partly styled.
    auto check = [&](UINT id) {
        CCmdUI state(id);
        frame->Form().GetTextCommands().OnUpdateCommand(&state);
        return state.m_nCheck;
    };
    // Half bold, then bold throughout, then plain.
    e->SetSel(0, 3);
    e->SetSelStyleBits(kEngineBold, kEngineBold);
    e->SetSel(0, 6);
    // Three of the six characters are bold, so the state is mixed. The command turns a mixed
    // selection bold throughout and removes bold only when all of it has it, so the state runs 2,
    // 1, 0.
    EXPECT_EQ(check(cmd::ID_TEXT_BOLD), 2);
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_TEXT_BOLD));
    EXPECT_EQ(check(cmd::ID_TEXT_BOLD), 1);
    frame->RouteCommand(cmd::ID_TEXT_BOLD);
    EXPECT_EQ(check(cmd::ID_TEXT_BOLD), 0);
    // Superscript replaces subscript.
    frame->RouteCommand(cmd::ID_TEXT_SUBSCRIPT);
    EXPECT_EQ(check(cmd::ID_TEXT_SUBSCRIPT), 1);
    frame->RouteCommand(cmd::ID_TEXT_SUPERSCRIPT);
    EXPECT_EQ(check(cmd::ID_TEXT_SUPERSCRIPT), 1);
    EXPECT_EQ(check(cmd::ID_TEXT_SUBSCRIPT), 0);
    EXPECT_TRUE(frame->View().GetRecord()->IsModified());
    // Saved, the field keeps superscript and no subscript.
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_RECORD_SAVE));
    const CStyledString& saved = frame->View().GetRecord()->GetField(4);
    ASSERT_GE(saved.GetRuns().GetSize(), 1);
    // The mask leaves just the two position flags, so other style bits in the run do not matter;
    // equality then shows that superscript is set and subscript is not.
    EXPECT_EQ(saved.GetRuns()[0].flags & (kStyleSuperscript | kStyleSubscript), kStyleSuperscript);
}

TEST_F(RecordEditWindowTest, AnInsertedSymbolTakesItsFaceInPlaceOfTheSelection) {
    DBDocument* doc = OpenDatabase();
    ASSERT_NE(doc, nullptr);
    RecordEditFrame* frame = Edit(doc, Store(doc, {{4, "a=b"}}));
    ASSERT_NE(frame, nullptr);
    CStyledTextControl* e = frame->Form().GetEdit(4);
    frame->Form().FocusField(4);
    // Selects the "=" alone, so the symbol has to replace one character and leave "a" and "b"
    // around it.
    e->SetSel(1, 2);
    auto& commands = static_cast<RecordEditTextCommands&>(frame->Form().GetTextCommands());
    commands.InsertSymbol(CString(1, '\xB1'), "Symbol");
    // The literal is split because a hex escape takes as many hex digits as follow, and the "b"
    // would otherwise be read as part of it.
    EXPECT_EQ(e->GetText(), "a\xB1" "b");
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_RECORD_SAVE));
    const CStyledString& saved = frame->View().GetRecord()->GetField(4);
    ASSERT_EQ(saved.GetText(), "a\xB1" "b");
    int at = 0;
    CString faceOfSymbol;
    // Looks for the run that covers character 1, the symbol. The variable at holds the start of
    // the current run: with runs of length 1, 1 and 1, the second starts at 1 and ends before 2,
    // so its face is taken.
    for (int i = 0; i < saved.GetRuns().GetSize(); ++i) {
        const CStyleRun& run = saved.GetRuns()[i];
        if (at <= 1 && 1 < at + run.length) faceOfSymbol = CString(run.GetFace());
        at += run.length;
    }
    EXPECT_EQ(faceOfSymbol, "Symbol");
}

TEST_F(RecordEditWindowTest, TheFontSheetSetsTheSelectionAndTheEditorsFont) {
    DBDocument* doc = OpenDatabase();
    ASSERT_NE(doc, nullptr);
    RecordEditFrame* frame = Edit(doc, Store(doc, {{4, "abcdef"}, {10, "Journal"}}));
    // The second editor takes no part in the edits; it is there to show that a new default font
    // reaches editors other than the one the command came from.
    RecordEditFrame* other = Edit(doc, Store(doc, {{4, "other"}}));
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(other, nullptr);
    CStyledTextControl* e = frame->Form().GetEdit(4);
    frame->Form().FocusField(4);
    e->SetSel(0, 3);
    auto& commands = static_cast<RecordEditTextCommands&>(frame->Form().GetTextCommands());
    CFontDlg page;
    page.m_strFaceName = "Arial";
    page.m_nSize = 14;
    page.m_nBold = 1;
    page.m_nItalic = 2;  // mixed: left alone
    page.m_nUnderline = 0;
    // The defaults are filled with the current settings, so the first ApplyFontSheet changes the
    // selection and leaves the default font alone.
    page.m_strDefaultFaceName = g_EditFontName.Get();
    page.m_nDefaultSize = g_EditFontSize.Get();
    commands.ApplyFontSheet(page);
    EXPECT_EQ(e->GetSelFontName(), "Arial");
    EXPECT_EQ(e->GetSelPointSize(), 14);
    EXPECT_EQ(e->GetSelStyleCheck(kEngineBold), 1);
    EXPECT_TRUE(frame->View().GetRecord()->IsModified());
    // A new default font: the edits go into the record, the setting is
    // written and every editor shows its fields in it.
    page.m_strFaceName.clear();
    // An empty face, size 0 and style value 2 each mean "leave the selection as it is", so this
    // second pass carries nothing but the new default size.
    page.m_nSize = 0;
    page.m_nBold = page.m_nUnderline = 2;
    page.m_nDefaultSize = 12;
    commands.ApplyFontSheet(page);
    EXPECT_EQ(g_EditFontSize.Get(), 12);
    EXPECT_EQ(frame->View().GetRecord()->GetField(4).GetText(), "abcdef");
    // The edit is fetched again because applying a default font reloads the form; the pointer
    // taken earlier must not be relied on after that. The selection of characters 0 to 3 is
    // expected to survive the reload.
    CStyledTextControl* reloaded = frame->Form().GetEdit(4);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetDefaultPointSize(), 12);
    EXPECT_EQ(other->Form().GetEdit(4)->GetDefaultPointSize(), 12);
    long start = 0, end = 0;
    reloaded->GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
    g_EditFontSize.Set(10);
}

TEST_F(RecordEditWindowTest, ConfigureEditRecordRefusesOutOfRangeValuesAndAppliesToEveryEditor) {
    DBDocument* doc = OpenDatabase();
    ASSERT_NE(doc, nullptr);
    RecordEditFrame* frame = Edit(doc, Store(doc, {{4, "T"}}));
    ASSERT_NE(frame, nullptr);
    struct Case {
        const char* size;
        const char* increment;
        const char* message;
    };
    // The numeric cases sit just outside the limits: 5 and 73 around 6 to 72, 0 and 10001 around 1
    // to 10000. Text that is no number gets the same message as a number out of range. One value
    // is wrong per case, so exactly one message is expected.
    const Case refused[] = {
        {"5", "10", "Please enter an integer between 6 and 72."},
        {"73", "10", "Please enter an integer between 6 and 72."},
        {"12", "0", "Please enter an integer between 1 and 10000."},
        {"12", "10001", "Please enter an integer between 1 and 10000."},
        {"12", "x", "Please enter an integer between 1 and 10000."},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.size) + " " + c.increment);
        messages.clear();
        int applied = 0;
        EditRecordOptions options = EditRecordOptions::FromSettings();
        const BOOL ok = RunConfigureEditRecordSheet(
            options, [&](const EditRecordOptions&) { ++applied; }, nullptr,
            [&](CPropertySheet& sheet, CConfigureEditRecordPage& page) {
                page.SizeCombo().setEditText(QString::fromLatin1(c.size));
                page.IncrementEdit().setText(QString::fromLatin1(c.increment));
                sheet.accept();
                EXPECT_TRUE(sheet.isVisible());  // refused: still open
                // A refused accept leaves the sheet open, so the test has to close it itself. The
                // rejection is also what makes the sheet's run return FALSE, with apply not
                // called.
                sheet.reject();
                return sheet.result();
            });
        EXPECT_FALSE(ok);
        EXPECT_EQ(applied, 0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], QString::fromLatin1(c.message));
    }
    // The view's command runs the installed sheet; OK applies: settings
    // written, the database's increment set, the editors reloaded.
    SetConfigureEditRecordPrompt(
        [](EditRecordOptions& options, const std::function<void(const EditRecordOptions&)>& apply) -> BOOL {
            // Stands in for the user at the sheet: it changes the increment and one check box,
            // accepts at once and hands the result back. The sheet and its apply callback are the
            // real ones.
            return RunConfigureEditRecordSheet(options, apply, nullptr,
                                               [](CPropertySheet& sheet, CConfigureEditRecordPage& page) {
                                                   page.IncrementEdit().setText(QStringLiteral("5"));
                                                   page.Check(1).setChecked(false);  // field numbers
                                                   sheet.accept();
                                                   return sheet.result();
                                               });
        });
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_EDIT_CONFIGURE_EDIT_RECORD));
    Settle();
    EXPECT_EQ(g_RecordNumberIncrement.Get(), 5);
    EXPECT_EQ(doc->GetDatabase().GetRecordNumberIncrement(), 5);
    EXPECT_EQ(g_ShowFieldNumbers.Get(), 0);
    // With field numbers switched off the label is the name and a colon, without the "(04)" part.
    EXPECT_EQ(frame->Form().GetLabelText(4), ToQString(GetWorkformList().FindByID(0).GetFieldName(4) + ":"));
    // The prompt is installed for the whole program, so the usual sheet is put back; otherwise
    // later uses would run the callback above.
    InstallConfigureEditRecordSheet();
    g_ShowFieldNumbers.Set(1);
    g_RecordNumberIncrement.Set(10);
}

TEST_F(RecordEditWindowTest, TheWorkformBoxTakesItsItemsWorkformNotALetter) {
    // A workform titled "c": as a name, "c" would be the letter C (the
    // third standard workform).
    CWorkformDefinition def;
    def.title = "c";
    def.number = 700;
    def.names = StandardFieldNames();
    def.fields.Add(4);
    def.fields.Add(33);
    // The workform is registered before any editor opens, so that the editor's box lists it.
    GetWorkformList().UpdateFromDefinition(def);
    DBDocument* doc = OpenDatabase();
    ASSERT_NE(doc, nullptr);
    RecordEditFrame* frame = Edit(doc, Store(doc, {{4, "T"}}));
    ASSERT_NE(frame, nullptr);
    QComboBox* box = frame->WorkformBox();
    const int index = box->findText(QStringLiteral("c"));
    ASSERT_GE(index, 0);
    box->setCurrentIndex(index);
    // QComboBox sends activated when the user picks an item, not when code sets the index, so the
    // signal is sent by hand to run the editor's handler.
    emit box->activated(index);
    Settle();
    DBRecord* record = frame->View().GetRecord();
    EXPECT_EQ(record->GetWorkformID(), 700);
    EXPECT_TRUE(record->IsModified());
    EXPECT_NE(frame->Form().GetEdit(33), nullptr);  // the new workform's fields
    EXPECT_EQ(g_DefaultWorkform.Get(), "c");
    // The workform list is shared with other tests, so the added "c" must not stay in it.
    GetWorkformList().RemoveAll();
}

TEST_F(RecordEditWindowTest, TypeSaveAndGoOnWithTheKeys) {
    DBDocument* doc = OpenDatabase();
    ASSERT_NE(doc, nullptr);
    // Edit Record from the list opens the highlighted record with the list.
    ASSERT_TRUE(list->RouteCommand(cmd::ID_RECORD_EDIT));
    Settle();
    auto* frame = dynamic_cast<RecordEditFrame*>(Frame().MdiArea().activeSubWindow());
    ASSERT_NE(frame, nullptr);
    DBRecord* record = frame->View().GetRecord();
    const LONG first = record->GetRecordID();
    ASSERT_GE(first, 0);
    CStyledTextControl* title = frame->Form().GetEdit(4);
    ASSERT_NE(title, nullptr);
    title->setFocus();
    // Puts the caret at the start, so that the typed text becomes a prefix that can be looked for
    // in the stored title.
    title->SetSel(0, 0);
    QTest::keyClicks(title, "New ");
    EXPECT_TRUE(record->IsModified());
    Frame().Router().UpdateAll();  // the idle pass that enables Save
    QTest::keyClick(title, Qt::Key_F10);
    Settle();
    EXPECT_FALSE(record->IsModified());
    // A separate record loaded from the database shows what was really stored; the editor's own
    // record would hold the typed text even if nothing had been written.
    DBRecord stored;
    stored.m_bAutoDelete = false;
    stored.SetDatabase(&doc->GetDatabase());
    doc->GetDatabase().LoadRecord(stored, first);
    // Searching backwards from position 0 can match only at the very start, so this is a "begins
    // with" check.
    EXPECT_EQ(stored.GetField(4).GetText().rfind("New ", 0), 0u);
    // F4 goes on to the next record of the list, in the same window;
    // Ctrl+comma back.
    QTest::keyClick(frame->Form().GetEdit(4), Qt::Key_F4);
    Settle();
    ASSERT_NE(frame->View().GetRecord(), nullptr);
    EXPECT_NE(frame->View().GetRecord()->GetRecordID(), first);
    // The commands' enabled states are refreshed by hand again, because the shortcut for going
    // back works through its command's action and the current record has just changed.
    Frame().Router().UpdateAll();
    QTest::keyClick(frame->Form().GetEdit(4), Qt::Key_Comma, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(frame->View().GetRecord()->GetRecordID(), first);
    EXPECT_TRUE(messages.empty());
    // Runs only when the check above has failed, and adds the text of each message to the report.
    for (const QString& m : messages) ADD_FAILURE() << m.toStdString();
}

TEST_F(RecordEditWindowTest, AGrowingEditMovesTheRowsBelowAndPagesScrollTheForm) {
    DBDocument* doc = OpenDatabase();
    ASSERT_NE(doc, nullptr);
    RecordEditFrame* frame = Edit(doc, Store(doc, {{4, "T"}}));
    ASSERT_NE(frame, nullptr);
    RecordEditWindow& form = frame->Form();
    const int before = form.GetRow(10)->edit.top;
    const int height = form.GetRow(4)->edit.Height();
    CStyledTextControl* title = form.GetEdit(4);
    title->setFocus();
    for (int i = 0; i < 6; ++i) QTest::keyClick(title, Qt::Key_Return);
    Settle();
    const int grown = form.GetRow(4)->edit.Height();
    EXPECT_GT(grown, height);
    // Row 10 must move by exactly what the title gained: if the title grows from 20 to 80, row 10
    // goes down by 60. The next check pins the 4 px gap, and the Backspaces must bring back both
    // old values.
    EXPECT_EQ(form.GetRow(10)->edit.top - before, grown - height);
    EXPECT_EQ(form.GetRow(10)->edit.top, form.GetRow(4)->edit.bottom + 4);
    for (int i = 0; i < 6; ++i) QTest::keyClick(title, Qt::Key_Backspace);
    Settle();
    EXPECT_EQ(form.GetRow(4)->edit.Height(), height);
    EXPECT_EQ(form.GetRow(10)->edit.top, before);
    // Page Down in a field scrolls the form; the caret stays.
    frame->resize(500, 260);
    Settle();
    QScrollBar* bar = form.verticalScrollBar();
    bar->setValue(0);
    long caretBefore = 0, end = 0;
    title->GetSel(caretBefore, end);
    QTest::keyClick(title, Qt::Key_PageDown);
    EXPECT_GT(bar->value(), 0);
    long caretAfter = 0;
    title->GetSel(caretAfter, end);
    EXPECT_EQ(caretAfter, caretBefore);
}

TEST_F(RecordEditWindowTest, ABadRecordNumberStopsTheSaveButNotADeactivation) {
    DBDocument* doc = OpenDatabase();
    ASSERT_NE(doc, nullptr);
    const LONG id = Store(doc, {{4, "Kept"}});
    RecordEditFrame* frame = Edit(doc, id);
    ASSERT_NE(frame, nullptr);
    Frame().MdiArea().setActiveSubWindow(frame);
    Settle();
    DBRecord* record = frame->View().GetRecord();
    const LONG number = record->GetRecordNumber();
    CStyledTextControl* title = frame->Form().GetEdit(4);
    title->setFocus();
    QTest::keyClicks(title, "Typed ");
    // The text starts with digits but is not an integer as a whole, so a lenient conversion to 12
    // would be noticed by the checks that follow.
    frame->RecordNumberEdit()->setText(QStringLiteral("12x"));
    messages.clear();
    // Another window becomes active: the fields go into the record, with no
    // message inside the change of focus.
    Frame().MdiArea().setActiveSubWindow(list);
    Settle();
    EXPECT_TRUE(messages.empty());
    // On deactivation the unusable number is passed over and the record keeps its old one, while
    // the typed title still goes into the record.
    EXPECT_EQ(record->GetRecordNumber(), number);
    EXPECT_EQ(record->GetField(4).GetText().rfind("Typed ", 0), 0u);
    // Saving says why it stops, and stores nothing.
    Frame().MdiArea().setActiveSubWindow(frame);
    Settle();
    // The command counts as handled even though the save stops; whether anything was stored is
    // checked through the message, the modified flag and a freshly loaded record.
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_RECORD_SAVE));
    Settle();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("Please enter an integer."));
    EXPECT_TRUE(record->IsModified());
    DBRecord stored;
    stored.m_bAutoDelete = false;
    stored.SetDatabase(&doc->GetDatabase());
    doc->GetDatabase().LoadRecord(stored, id);
    // The bad number holds back the whole record, not just the number: the title typed earlier is
    // in the editor's record but not in the database.
    EXPECT_EQ(stored.GetField(4).GetText(), "Kept");
    // A good number saves both.
    frame->RecordNumberEdit()->setText(QStringLiteral("777"));
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_RECORD_SAVE));
    doc->GetDatabase().LoadRecord(stored, id);
    EXPECT_EQ(stored.GetRecordNumber(), 777);
    EXPECT_EQ(stored.GetField(4).GetText().rfind("Typed ", 0), 0u);
    EXPECT_FALSE(record->IsModified());
}

TEST_F(RecordEditWindowTest, EditorsOpenedInTurnStandFourPixelsApartFromTheSavedPlace) {
    WindowPlacement wp;
    wp.left = 40;
    wp.top = 30;
    wp.right = 540;
    wp.bottom = 430;
    // The placement holds edges, not a size: 540 - 40 and 430 - 30 give the 500 x 400 expected
    // below. It has to be written before the first editor opens. The editors stay open, so each
    // one is shifted by 4 from the last: 40, 44, 48 across and 30, 34, 38 down.
    WriteWindowPlacement(RecordEditFrame::kSection, wp);
    DBDocument* doc = OpenDatabase();
    ASSERT_NE(doc, nullptr);
    std::vector<QPoint> corners;
    for (const char* title : {"A", "B", "C"}) {
        RecordEditFrame* frame = Edit(doc, Store(doc, {{4, title}}));
        ASSERT_NE(frame, nullptr);
        corners.push_back(frame->pos());
        EXPECT_EQ(frame->size(), QSize(500, 400));
    }
    EXPECT_EQ(corners[0], QPoint(40, 30));
    EXPECT_EQ(corners[1], QPoint(44, 34));
    EXPECT_EQ(corners[2], QPoint(48, 38));
}

// Replaces the Insert Term dialog: it notes which source was asked for and hands over a fixed term
// at once, so a test sees both that the prompt ran and that its term arrived.
class CountingInsertTerm : public IInsertTermPrompt {
public:
    void Run(DBDocument&, CString& source, const std::function<void(const CStyledString&)>& insert) override {
        sources.push_back(source);
        insert(CStyledString("Inserted"));
    }
    std::vector<CString> sources;
};

TEST_F(RecordEditWindowTest, CommandOfTheFontBoxAndFieldNinesButtonToldApartBySource) {
    CountingInsertTerm prompt;
    // The installed prompt is a local object, so the previous one is kept and put back before the
    // test returns.
    IInsertTermPrompt* before = SetInsertTermPrompt(&prompt);
    DBDocument* doc = OpenDatabase();
    ASSERT_NE(doc, nullptr);
    const CWorkform* book = GetWorkformList().FindEntryByTitle("Book, Chapter");
    ASSERT_NE(book, nullptr);
    ASSERT_TRUE(book->HasField(9));
    DBRecord* record = doc->GetRecordTemplate().OpenRecord(-1, TRUE);
    ASSERT_NE(record, nullptr);
    Settle();
    RecordEditFrame* frame = EditorOf(record);
    ASSERT_NE(frame, nullptr);
    QComboBox* workforms = frame->WorkformBox();
    const int index = workforms->findText(QStringLiteral("Book, Chapter"));
    workforms->setCurrentIndex(index);
    emit workforms->activated(index);
    Settle();
    CStyledTextControl* field9 = frame->Form().GetEdit(9);
    ASSERT_NE(field9, nullptr);
    frame->Form().FocusField(9);
    QTest::keyClicks(field9, "Words");
    field9->SelectAll();
    // The main toolbar's font box sends 1032: the selection takes the face.
    auto* fontBox = Frame().findChild<QComboBox*>(QStringLiteral("Control%1").arg(cmd::ID_TEXT_FONT));
    ASSERT_NE(fontBox, nullptr);
    fontBox->setEditText(QStringLiteral("Arial"));
    if (fontBox->findText(QStringLiteral("Arial")) >= 0) fontBox->setCurrentIndex(fontBox->findText(QStringLiteral("Arial")));
    Frame().MdiArea().setActiveSubWindow(frame);
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_TEXT_FONT));
    // No prompt may have run for the font command, and exactly one after the click on field 9's
    // button below. Together the two checks show that the font box and the button are not taken
    // for each other.
    EXPECT_TRUE(prompt.sources.empty());
    // Compared with the box's own text and not with a fixed name, so the check follows whatever
    // face the box ends up showing.
    EXPECT_EQ(field9->GetSelFontName(), FromQString(fontBox->currentText()));
    // Field 9's list button opens Insert Term on the titles.
    QToolButton* button = frame->Form().GetListButton(9);
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_EQ(prompt.sources.size(), 1u);
    EXPECT_EQ(prompt.sources[0], "Titles");
    EXPECT_NE(field9->GetText().find("Inserted"), CString::npos);
    SetInsertTermPrompt(before);
}

TEST_F(RecordEditWindowTest, TheInsertTermDialogShowsASourceAndHandsOverItsTerms) {
    DBDocument* doc = OpenDatabase();
    ASSERT_NE(doc, nullptr);
    Store(doc, {{1, "Aardvark, A."}, {10, "J. Zoology"}});
    std::vector<CString> inserted;
    // The dialog hands terms over through this callback and not into an editor, so the test can
    // collect them without one. InsertTerm passes on the term of the grid's current row, which is
    // why a row is chosen first each time.
    CInsertTermDlg dialog(*doc, "Journals", [&](const CStyledString& term) { inserted.push_back(term.GetText()); });
    EXPECT_EQ(dialog.GetSource(), "Journals");
    ASSERT_GT(dialog.Grid()->GetRowCount(), 0);
    dialog.Grid()->SetCurrentRow(0);
    Settle();
    dialog.InsertTerm();
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_FALSE(inserted[0].empty());
    // The authors' index: its first term, in index order.
    dialog.ShowSource(0);
    EXPECT_EQ(dialog.GetSource(), "Authors");
    dialog.Grid()->SetCurrentRow(0);
    Settle();
    dialog.InsertTerm();
    ASSERT_EQ(inserted.size(), 2u);
    // The author stored above sorts ahead of the generated ones, so it is the first row of the
    // index.
    EXPECT_EQ(inserted[1], "Aardvark, A.");
    // Shown, the index's one column takes the grid's width.
    dialog.show();
    Settle();
    EXPECT_EQ(dialog.Grid()->GetColumnWidth(0), dialog.Grid()->GetClientWidth() - 2);
    dialog.hide();
    // An unknown source name starts on the first.
    CInsertTermDlg other(*doc, "No such source", [](const CStyledString&) {});
    EXPECT_EQ(other.GetSource(), "Authors");
}

TEST_F(RecordEditWindowTest, TheSizeBoxTakesOnlySizesARunCanHold) {
    DBDocument* doc = OpenDatabase();
    ASSERT_NE(doc, nullptr);
    RecordEditFrame* frame = Edit(doc, Store(doc, {{4, "abcdef"}}));
    ASSERT_NE(frame, nullptr);
    Frame().MdiArea().setActiveSubWindow(frame);
    CStyledTextControl* e = frame->Form().GetEdit(4);
    frame->Form().FocusField(4);
    e->SetSel(0, 6);
    const int before = e->GetSelPointSize();
    auto* sizeBox = Frame().findChild<QComboBox*>(QStringLiteral("Control%1").arg(cmd::ID_TEXT_FONT_SIZE));
    ASSERT_NE(sizeBox, nullptr);
    struct Case {
        const char* text;
        int size;
    };
    // The refused texts come first, because they expect the size from before the loop, which the
    // first accepted one replaces. The limits are 1 and 255: 0 and 256 fall just outside, and
    // "12pt" shows that digits followed by letters are not read as 12.
    const Case cases[] = {{"0", before}, {"256", before}, {"-3", before}, {"12pt", before}, {"", before},
                          {"255", 255},  {"1", 1},        {"14", 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        sizeBox->setEditText(QString::fromLatin1(c.text));
        // The command reports itself handled for refused sizes too, so the selection's size is
        // what tells the cases apart.
        ASSERT_TRUE(frame->RouteCommand(cmd::ID_TEXT_FONT_SIZE));
        e->SetSel(0, 6);
        EXPECT_EQ(e->GetSelPointSize(), c.size);
    }
    ASSERT_TRUE(frame->RouteCommand(cmd::ID_RECORD_SAVE));
    const CStyledString& saved = frame->View().GetRecord()->GetField(4);
    ASSERT_GE(saved.GetRuns().GetSize(), 1);
    // The last case set 14, and that is the size the saved run must carry.
    EXPECT_EQ(saved.GetRuns()[0].pointSize, 14);
}

TEST_F(RecordEditWindowTest, ClosingTheDatabaseClosesItsEditors) {
    DBDocument* doc = OpenDatabase();
    ASSERT_NE(doc, nullptr);
    // QPointer turns null when its object is destroyed, so the checks below can tell a destroyed
    // editor from one that is merely hidden.
    QPointer<RecordEditFrame> a = Edit(doc, Store(doc, {{4, "A"}}));
    QPointer<RecordEditFrame> b = Edit(doc, Store(doc, {{4, "B"}}));
    ASSERT_TRUE(a && b);
    // The window is watched through a QPointer as well, since list itself would keep its old
    // address after the window is gone.
    QPointer<DBQuickSearchFrame> window = list;
    window->close();
    Settle();
    EXPECT_FALSE(window);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(app->FindOpenDocument(path), nullptr);
}

TEST_F(RecordEditWindowTest, ScreenshotOfAGeneratedRecord) {
    DBDocument* doc = OpenDatabase();
    ASSERT_NE(doc, nullptr);
    const LONG id = doc->GetDatabase().GetAllRecords().GetNext(-1);
    RecordEditFrame* frame = Edit(doc, id);
    ASSERT_NE(frame, nullptr);
    Frame().MdiArea().setActiveSubWindow(frame);
    frame->resize(760, 620);
    Settle();
    // Some emphasis, as a user gives it.
    if (CStyledTextControl* e = frame->Form().GetEdit(frame->Form().GetEdit(9) != nullptr ? 9 : 4)) {
        // Makes the first four characters bold, then collapses the selection so that no highlight
        // covers them in the picture.
        e->SetSel(0, 4);
        e->SetSelStyleBits(kEngineBold, kEngineBold);
        e->SetSel(0, 0);
    }
    Settle();
    const QPixmap shot = frame->grab();
    const QString folder = apptest::BuildFolder() + QStringLiteral("/screenshots");
    // Saving does not create missing folders, so the folder is made first. The picture is not
    // compared with anything; the test asks that it can be written and is not empty.
    QDir().mkpath(folder);
    ASSERT_TRUE(shot.save(folder + QStringLiteral("/record_editor.png")));
    EXPECT_GT(shot.width(), 0);
}

}  // namespace
}  // namespace rectest
