// The record editor's commands on records and the database, through editor
// views on fake forms: moving through the list (Next off on the last, the
// Marked forms skipping, a modified record asking first), New Record in a
// new-record window, Insert Previous Record and Field, Insert Term, Toggle
// Mark, Delete Record, Open File/URL, and saving (duplicates asked, a form
// that refuses its values, a pull on deactivation that shows nothing).

#include <gtest/gtest.h>

#include <string>

#include "framework/open_url.h"
#include "records/insert_term.h"
#include "records/list_bibliography.h"
#include "records/record_grid.h"
#include "resources/commands.h"
#include "tests/records/record_edit_fixture.h"

namespace rectest {
namespace {

bool Enabled(RecordEditView& view, UINT id) {
    CCmdUI state(id);
    view.OnUpdateCommand(&state);
    return !state.m_bEnableChanged || state.m_bEnabled;
}

int Checked(RecordEditView& view, UINT id) {
    CCmdUI state(id);
    view.OnUpdateCommand(&state);
    return state.m_nCheck;
}

class RecordEditCommands : public RecordEditTest {
protected:
    void SetUp() override {
        RecordEditTest::SetUp();
        doc = Open("edit.bdt");
        ASSERT_NE(doc, nullptr);
        // Slot 0 sorts by record number: ids and numbers rise together.
        for (int i = 0; i < 5; ++i) ids.push_back(Store(doc, {{4, ("Title " + std::to_string(i)).c_str()}}));
        for (LONG id : ids) list.Add(id);
    }
    LONG Shown(FakeEditor* e) { return e->view.GetRecord()->GetRecordID(); }

    DBDocument* doc = nullptr;
    std::vector<LONG> ids;
    DBRecordSet list;
};

TEST_F(RecordEditCommands, NextAndPreviousWalkTheListAndStopAtItsEnds) {
    FakeEditor* e = Edit(doc, ids[3], &list);
    ASSERT_NE(e, nullptr);
    RecordEditView& v = e->view;
    EXPECT_TRUE(Enabled(v, cmd::ID_RECORD_NEXT));
    EXPECT_TRUE(v.OnCommand(cmd::ID_RECORD_NEXT));
    EXPECT_EQ(Shown(e), ids[4]);
    // The last record: Next and Last are off, and a key that sends Next
    // anyway does nothing.
    EXPECT_FALSE(Enabled(v, cmd::ID_RECORD_NEXT));
    EXPECT_FALSE(Enabled(v, cmd::ID_RECORD_LAST));
    EXPECT_FALSE(Enabled(v, cmd::ID_RECORD_TOOLBAR_NEXT));
    v.OnCommand(cmd::ID_RECORD_NEXT);
    EXPECT_EQ(Shown(e), ids[4]);
    v.OnCommand(cmd::ID_RECORD_FIRST);
    EXPECT_EQ(Shown(e), ids[0]);
    EXPECT_FALSE(Enabled(v, cmd::ID_RECORD_PREVIOUS));
    v.OnCommand(cmd::ID_RECORD_TOOLBAR_LAST);
    EXPECT_EQ(Shown(e), ids[4]);
    v.OnCommand(cmd::ID_RECORD_PREVIOUS);
    EXPECT_EQ(Shown(e), ids[3]);
    // One window all along, and every record it left is closed.
    EXPECT_EQ(editors->editors.size(), 1u);
    EXPECT_EQ(doc->GetRecordTemplate().GetRecords().size(), 1u);
    EXPECT_TRUE(ui.messages.Messages().empty());
}

TEST_F(RecordEditCommands, MarkedFormsSkipRecordsNotMarked) {
    doc->GetDatabase().GetMarkedRecords().Add(ids[1]);
    doc->GetDatabase().GetMarkedRecords().Add(ids[4]);
    FakeEditor* e = Edit(doc, ids[0], &list);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(Enabled(e->view, cmd::ID_RECORD_NEXT_MARKED));
    EXPECT_FALSE(Enabled(e->view, cmd::ID_RECORD_PREVIOUS_MARKED));
    e->view.OnCommand(cmd::ID_RECORD_NEXT_MARKED);
    EXPECT_EQ(Shown(e), ids[1]);
    e->view.OnCommand(cmd::ID_RECORD_NEXT_MARKED);
    EXPECT_EQ(Shown(e), ids[4]);
    EXPECT_FALSE(Enabled(e->view, cmd::ID_RECORD_NEXT_MARKED));
    // The toolbar's moves with Ctrl held take the Marked forms.
    e->form.ctrl = true;
    e->view.OnCommand(cmd::ID_RECORD_TOOLBAR_FIRST);
    EXPECT_EQ(Shown(e), ids[1]);
    e->form.ctrl = false;
    e->view.OnCommand(cmd::ID_RECORD_TOOLBAR_FIRST);
    EXPECT_EQ(Shown(e), ids[0]);
}

TEST_F(RecordEditCommands, NavigationStaysInTheListItCameFrom) {
    DBRecordSet some;
    some.Add(ids[1]);
    some.Add(ids[3]);
    FakeEditor* e = Edit(doc, ids[1], &some);
    ASSERT_NE(e, nullptr);
    e->view.OnCommand(cmd::ID_RECORD_NEXT);
    EXPECT_EQ(Shown(e), ids[3]);
    EXPECT_FALSE(Enabled(e->view, cmd::ID_RECORD_NEXT));
}

TEST_F(RecordEditCommands, AModifiedRecordAsksBeforeMoving) {
    FakeEditor* e = Edit(doc, ids[1], &list);
    ASSERT_NE(e, nullptr);
    e->form.Type(4, "Title 1, changed");
    // Cancel stays, with the edit.
    ui.messages.QueueAnswers({IDCANCEL});
    e->view.OnCommand(cmd::ID_RECORD_NEXT);
    ASSERT_EQ(ui.messages.Messages().size(), 1u);
    EXPECT_EQ(Shown(e), ids[1]);
    EXPECT_EQ(e->form.GetFieldControlText(4), "Title 1, changed");
    // Yes saves and moves.
    ui.messages.QueueAnswers({IDYES});
    e->view.OnCommand(cmd::ID_RECORD_NEXT);
    EXPECT_EQ(ui.messages.Messages().size(), 2u);
    EXPECT_EQ(Shown(e), ids[2]);
    DBRecord stored;
    stored.m_bAutoDelete = false;
    stored.SetDatabase(&doc->GetDatabase());
    doc->GetDatabase().LoadRecord(stored, ids[1]);
    EXPECT_EQ(stored.GetField(4).GetText(), "Title 1, changed");
    // No moves without saving.
    e->form.Type(4, "Dropped");
    ui.messages.QueueAnswers({IDNO});
    e->view.OnCommand(cmd::ID_RECORD_PREVIOUS);
    EXPECT_EQ(Shown(e), ids[1]);
    doc->GetDatabase().LoadRecord(stored, ids[2]);
    EXPECT_EQ(stored.GetField(4).GetText(), "Title 2");
}

TEST_F(RecordEditCommands, NewRecordKeysOpenWindowsOrSaveAndGoOnInPlace) {
    // In an editor of a stored record F9 opens a second window.
    FakeEditor* stored = Edit(doc, ids[0], &list);
    ASSERT_NE(stored, nullptr);
    stored->view.OnCommand(cmd::ID_DB_NEW_RECORD);
    ASSERT_EQ(editors->editors.size(), 2u);
    FakeEditor* fresh = editors->editors.back().get();
    EXPECT_TRUE(fresh->view.IsNewRecordMode());
    EXPECT_EQ(Shown(fresh), -1);
    // An empty new record: another new window.
    fresh->view.OnCommand(cmd::ID_DB_NEW_RECORD);
    EXPECT_EQ(editors->editors.size(), 3u);
    editors->editors.back()->view.CloseFrame();
    // With text it is saved without asking, and the same window goes on
    // with a new record.
    const long before = doc->GetDatabase().GetAllRecords().GetCount();
    fresh->form.Type(4, "A new title");
    fresh->view.OnCommand(cmd::ID_DB_NEW_RECORD);
    EXPECT_EQ(editors->editors.size(), 2u);
    EXPECT_EQ(doc->GetDatabase().GetAllRecords().GetCount(), before + 1);
    EXPECT_EQ(Shown(fresh), -1);
    EXPECT_TRUE(fresh->view.IsNewRecordMode());
    EXPECT_FALSE(fresh->view.GetRecord()->IsModified());
    EXPECT_TRUE(ui.messages.Messages().empty());
    // A save that fails leaves the record and the window as they were.
    fresh->form.Type(4, "Second");
    fresh->form.refuse = true;
    DBRecord* record = fresh->view.GetRecord();
    fresh->view.OnCommand(cmd::ID_DB_NEW_RECORD);
    EXPECT_EQ(fresh->view.GetRecord(), record);
    EXPECT_TRUE(record->IsModified());
    EXPECT_EQ(doc->GetDatabase().GetAllRecords().GetCount(), before + 1);
}

TEST_F(RecordEditCommands, InsertPreviousRecordAppendsWithSeparators) {
    struct Case {
        int field;
        const char* current;
        const char* previous;
        const char* result;
    };
    const Case cases[] = {
        {45, "rats", "mice", "rats/ mice"},  // keywords: "/ "
        {1, "Doe, A.", "Roe, B.", "Doe, A.//Roe, B."},  // authors: "//"
        {7, "", "Roe, B.", "Roe, B."},       // an empty field takes the text alone
        {4, "Mine", "Theirs", "MineTheirs"},  // other fields: no separator
        {10, "J. One", "", "J. One"},        // empty in the previous: left alone
    };
    DBRecord current, previous;
    current.m_bAutoDelete = previous.m_bAutoDelete = false;
    previous.SetWorkformID(3);
    for (const Case& c : cases) {
        current.SetField(c.field, CStyledString(c.current));
        previous.SetField(c.field, CStyledString(c.previous));
    }
    EXPECT_TRUE(AppendPreviousRecord(current, previous, 0));
    for (const Case& c : cases) EXPECT_EQ(current.GetField(c.field).GetText(), c.result) << c.field;
    EXPECT_EQ(current.GetWorkformID(), 3);
    EXPECT_TRUE(current.IsModified());
    // The field form: that field alone, the workform kept.
    DBRecord one;
    one.m_bAutoDelete = false;
    one.SetWorkformID(0);
    one.SetField(45, CStyledString("a"));
    EXPECT_TRUE(AppendPreviousRecord(one, previous, 45));
    EXPECT_EQ(one.GetField(45).GetText(), "a/ mice");
    EXPECT_TRUE(one.GetField(1).IsEmpty());
    EXPECT_EQ(one.GetWorkformID(), 0);
    // Nothing to take: nothing changes.
    DBRecord blank, none;
    blank.m_bAutoDelete = none.m_bAutoDelete = false;
    EXPECT_FALSE(AppendPreviousRecord(blank, none, 0));
    EXPECT_FALSE(blank.IsModified());
}

TEST_F(RecordEditCommands, InsertPreviousThroughTheEditorAndOntoItself) {
    const LONG a = Store(doc, {{45, "mice"}, {1, "Roe, B."}});
    const LONG b = Store(doc, {{45, "rats"}});
    FakeEditor* ea = Edit(doc, a);
    FakeEditor* eb = Edit(doc, b);
    ASSERT_NE(ea, nullptr);
    ASSERT_NE(eb, nullptr);
    eb->form.FocusField(45);
    eb->view.OnCommand(cmd::ID_EDIT_INSERT_PREVIOUS_RECORD);
    EXPECT_EQ(eb->form.GetFieldControlText(45), "rats/ mice");
    EXPECT_EQ(eb->form.GetFieldControlText(1), "Roe, B.");
    EXPECT_TRUE(eb->view.GetRecord()->IsModified());
    EXPECT_EQ(eb->form.beeps, 0);
    // A opened again from the list comes to the front without moving the
    // remembered records: its previous record is itself. Appending it
    // would double every field; it beeps instead.
    Edit(doc, a);
    ea->form.FocusField(45);
    ea->view.OnCommand(cmd::ID_EDIT_INSERT_PREVIOUS_RECORD);
    EXPECT_EQ(ea->form.beeps, 1);
    EXPECT_EQ(ea->form.GetFieldControlText(45), "mice");
    EXPECT_FALSE(ea->view.GetRecord()->IsModified());
}

TEST_F(RecordEditCommands, InsertPreviousWithoutAPreviousRecordBeeps) {
    FakeEditor* e = Edit(doc, ids[0]);
    ASSERT_NE(e, nullptr);
    e->form.FocusField(4);
    e->view.OnCommand(cmd::ID_EDIT_INSERT_PREVIOUS_FIELD);
    EXPECT_EQ(e->form.beeps, 1);
    EXPECT_EQ(e->form.GetFieldControlText(4), "Title 0");
}

class ScriptedInsertTerm : public IInsertTermPrompt {
public:
    void Run(DBDocument&, CString& source, const std::function<void(const CStyledString&)>& insert) override {
        asked.push_back(source);
        for (const CString& t : terms) insert(CStyledString(t));
        source = chosen;
    }
    std::vector<CString> terms;
    std::vector<CString> asked;
    CString chosen = "Authors";
};

TEST_F(RecordEditCommands, InsertTermJoinsNamesAndRemembersTheSource) {
    ScriptedInsertTerm prompt;
    prompt.terms = {"Smith, J.", "Doe, A."};
    prompt.chosen = "Term List: people.bjl";
    IInsertTermPrompt* before = SetInsertTermPrompt(&prompt);
    const LONG id = Store(doc, {{4, "T"}});
    FakeEditor* e = Edit(doc, id);
    ASSERT_NE(e, nullptr);
    e->form.FocusField(1);
    e->view.OnCommand(cmd::ID_EDIT_INSERT_TERM);
    EXPECT_EQ(e->form.GetFieldControlText(1), "Smith, J.//Doe, A.");
    EXPECT_TRUE(e->view.GetRecord()->IsModified());
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0], "Authors");
    EXPECT_EQ(GetTermSourceSetting(16), "Term List: people.bjl");
    // The journal's list button opens on the journal source and gives the
    // field the focus.
    prompt.terms = {"J. Chem."};
    e->form.FocusField(4);
    e->view.OnListButton(10);
    EXPECT_EQ(prompt.asked.back(), "Journals");
    EXPECT_EQ(e->form.GetFieldControlText(10), "J. Chem.");
    EXPECT_EQ(e->form.GetCurrentField(), 10);
    SetInsertTermPrompt(before);
}

TEST_F(RecordEditCommands, ToggleMarkFlipsForNewAndStoredRecords) {
    FakeEditor* e = Edit(doc, ids[2]);
    ASSERT_NE(e, nullptr);
    FakeView* watcher = Watch(doc);
    e->view.OnCommand(cmd::ID_EDIT_TOGGLE_MARK);
    EXPECT_TRUE(doc->GetDatabase().GetMarkedRecords().Contains(ids[2]));
    EXPECT_EQ(Checked(e->view, cmd::ID_EDIT_TOGGLE_MARK), 1);
    EXPECT_EQ(watcher->Count(kHintMarkedSetChanged), 1);
    e->view.OnCommand(cmd::ID_EDIT_TOGGLE_MARK);
    EXPECT_FALSE(doc->GetDatabase().GetMarkedRecords().Contains(ids[2]));
    // A new record: the mark-on-save flag, which a second press clears.
    DBRecord* fresh = doc->GetRecordTemplate().OpenRecord(-1, TRUE);
    FakeEditor* n = editors->EditorOf(fresh);
    ASSERT_NE(n, nullptr);
    n->view.OnCommand(cmd::ID_EDIT_TOGGLE_MARK);
    EXPECT_TRUE(fresh->m_bMarkOnSave);
    EXPECT_EQ(Checked(n->view, cmd::ID_EDIT_TOGGLE_MARK), 1);
    n->view.OnCommand(cmd::ID_EDIT_TOGGLE_MARK);
    EXPECT_FALSE(fresh->m_bMarkOnSave);
    EXPECT_EQ(Checked(n->view, cmd::ID_EDIT_TOGGLE_MARK), 0);
}

TEST_F(RecordEditCommands, DeleteRecordAsksThenDeletesAndClosesEveryHolder) {
    FakeEditor* e = Edit(doc, ids[2]);
    ASSERT_NE(e, nullptr);
    // A holder elsewhere (a pass over records) keeps the record alive.
    DBRecord* record = e->view.GetRecord();
    record->AddRef();
    EXPECT_TRUE(Enabled(e->view, cmd::ID_RECORD_DELETE));
    ui.messages.QueueAnswers({IDCANCEL});
    e->view.OnCommand(cmd::ID_RECORD_DELETE);
    EXPECT_TRUE(doc->GetDatabase().GetAllRecords().Contains(ids[2]));
    ui.messages.QueueAnswers({IDOK});
    FakeView* watcher = Watch(doc);
    e->view.OnCommand(cmd::ID_RECORD_DELETE);
    EXPECT_FALSE(doc->GetDatabase().GetAllRecords().Contains(ids[2]));
    EXPECT_TRUE(editors->editors.empty());
    EXPECT_EQ(watcher->Count(kHintRecordsChanged), 1);
    // The held record left the database: it can no longer be saved over
    // the freed id or found again.
    EXPECT_EQ(record->GetHost(), nullptr);
    EXPECT_EQ(doc->GetRecordTemplate().FindRecordDocument(ids[2]), nullptr);
    record->Release();  // the last holder: the record closes
    // New records cannot be deleted.
    DBRecord* fresh = doc->GetRecordTemplate().OpenRecord(-1, TRUE);
    ASSERT_NE(editors->EditorOf(fresh), nullptr);
    EXPECT_FALSE(Enabled(editors->EditorOf(fresh)->view, cmd::ID_RECORD_DELETE));
}

// Copy Formatted Records copies the record shown once it is stored; a new
// record has nothing to copy.
TEST_F(RecordEditCommands, CopyFormattedRecordsIsForStoredRecords) {
    FakeEditor* e = Edit(doc, ids[1]);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(Enabled(e->view, cmd::ID_COPY_FORMATTED_RECORDS));
    EXPECT_TRUE(e->view.HasCommand(cmd::ID_COPY_FORMATTED_RECORDS));
    DBRecord* fresh = doc->GetRecordTemplate().OpenRecord(-1, TRUE);
    ASSERT_NE(editors->EditorOf(fresh), nullptr);
    EXPECT_FALSE(Enabled(editors->EditorOf(fresh)->view, cmd::ID_COPY_FORMATTED_RECORDS));
}

// Copy In-text Citations: the record shown once it is stored, when the
// citations library has installed its engine.
TEST_F(RecordEditCommands, CopyInTextCitationsIsForStoredRecords) {
    CopyInTextCitationsHook previous = SetCopyInTextCitationsHook({});
    FakeEditor* e = Edit(doc, ids[1]);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(Enabled(e->view, cmd::ID_COPY_INTEXT_CITATION));
    SetCopyInTextCitationsHook([](DBDocument&, const DBRecordSet&, const CCitationSettings&) { return TRUE; });
    EXPECT_TRUE(Enabled(e->view, cmd::ID_COPY_INTEXT_CITATION));
    DBRecord* fresh = doc->GetRecordTemplate().OpenRecord(-1, TRUE);
    ASSERT_NE(editors->EditorOf(fresh), nullptr);
    EXPECT_FALSE(Enabled(editors->EditorOf(fresh)->view, cmd::ID_COPY_INTEXT_CITATION));
    SetCopyInTextCitationsHook(std::move(previous));
}

TEST_F(RecordEditCommands, OpenURLGoesThroughTheCheckedOpener) {
    std::vector<std::string> opened;
    UrlOpener before = SetUrlOpener([&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    const LONG id = Store(doc, {{38, "https://example.org/a"}, {45, "see www.example.com/b now"}});
    FakeEditor* e = Edit(doc, id);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(Enabled(e->view, cmd::ID_RECORD_OPEN_URL));
    e->view.OnCommand(cmd::ID_RECORD_OPEN_URL);
    // A selection in the keywords opens the selected text.
    e->form.FocusField(45);
    e->form.selStart = 4;
    e->form.selEnd = 21;
    e->view.OnCommand(cmd::ID_RECORD_OPEN_URL);
    // Text that is no address (a command line) is refused with a message,
    // never handed to anything that could run it.
    e->form.Type(38, "$(rm -rf ~); xdg-open x");
    e->form.FocusField(0);
    e->view.OnCommand(cmd::ID_RECORD_OPEN_URL);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "https://example.org/a");
    EXPECT_EQ(opened[1], "http://www.example.com/b");
    ASSERT_EQ(ui.messages.Messages().size(), 1u);
    // No text: the command is off, and reached anyway it beeps.
    e->form.Type(38, "");
    e->form.FocusField(0);
    EXPECT_FALSE(Enabled(e->view, cmd::ID_RECORD_OPEN_URL));
    e->view.OnOpenURL();
    EXPECT_EQ(e->form.beeps, 1);
    EXPECT_EQ(opened.size(), 2u);
    SetUrlOpener(before);
}

TEST_F(RecordEditCommands, ShowEmptyFieldsFlipsTheSettingAndReloads) {
    FakeEditor* e = Edit(doc, ids[0]);
    ASSERT_NE(e, nullptr);
    const int loads = e->form.loads;
    EXPECT_EQ(Checked(e->view, cmd::ID_EDIT_SHOW_EMPTY_FIELDS), 0);
    e->view.OnCommand(cmd::ID_EDIT_SHOW_EMPTY_FIELDS);
    EXPECT_EQ(g_ShowEmptyFields.Get(), 0);
    EXPECT_EQ(Checked(e->view, cmd::ID_EDIT_SHOW_EMPTY_FIELDS), 1);
    EXPECT_GT(e->form.loads, loads);
}

TEST_F(RecordEditCommands, SortMenuChangesTheWalk) {
    FakeEditor* e = Edit(doc, ids[2], &list);
    ASSERT_NE(e, nullptr);
    e->view.OnCommand(cmd::ID_RECORD_SORT_FIRST + 4);  // title/date
    EXPECT_EQ(e->view.GetNavigationSlot(), 4);
    EXPECT_EQ(Checked(e->view, cmd::ID_RECORD_SORT_FIRST + 4), 1);
    EXPECT_EQ(Checked(e->view, cmd::ID_RECORD_SORT_FIRST), 0);
    e->view.OnCommand(cmd::ID_RECORD_NEXT);
    EXPECT_EQ(Shown(e), ids[3]);  // "Title 3" follows "Title 2"
}

TEST_F(RecordEditCommands, FindGoesToTheRecordOfTheTextInTheChosenSort) {
    FakeEditor* e = Edit(doc, ids[0], &list);
    ASSERT_NE(e, nullptr);
    std::vector<int> slotsAsked;
    CRecordGridListBox::SetGoToPrompt([&](DBDocument&, CString& text, int& slot) -> BOOL {
        slotsAsked.push_back(slot);
        text = "Title 3";
        slot = 4;  // title/date
        return TRUE;
    });
    e->view.OnCommand(cmd::ID_RECORD_FIND);
    EXPECT_EQ(Shown(e), ids[3]);
    EXPECT_EQ(e->view.GetNavigationSlot(), 4);
    // Cancel goes nowhere.
    CRecordGridListBox::SetGoToPrompt([](DBDocument&, CString&, int&) -> BOOL { return FALSE; });
    e->view.OnCommand(cmd::ID_RECORD_FIND);
    EXPECT_EQ(Shown(e), ids[3]);
    CRecordGridListBox::SetGoToPrompt({});
    ASSERT_EQ(slotsAsked.size(), 1u);
}

// ---- saving ------------------------------------------------------------------------------

TEST_F(RecordEditCommands, SaveAsksAboutDuplicatesAndNoLeavesItUnsaved) {
    const LONG dupe = Store(doc, {{1, "Smith, J."}, {4, "Same title"}, {21, "1999"}});
    (void)dupe;
    g_WarnDuplicates.Set(1);
    DBRecord* fresh = doc->GetRecordTemplate().OpenRecord(-1, TRUE);
    FakeEditor* e = editors->EditorOf(fresh);
    ASSERT_NE(e, nullptr);
    e->form.Type(1, "Smith, J.");
    e->form.Type(4, "Same title");
    e->form.Type(21, "1999");
    const long before = doc->GetDatabase().GetAllRecords().GetCount();
    ui.messages.QueueAnswers({IDNO});
    fresh->OnCommand(cmd::ID_RECORD_SAVE);
    ASSERT_EQ(ui.messages.Messages().size(), 1u);
    EXPECT_EQ(ui.messages.Messages()[0].text,
              "This record appears to be a duplicate. Are you sure you want to save this record?");
    EXPECT_EQ(doc->GetDatabase().GetAllRecords().GetCount(), before);
    EXPECT_TRUE(fresh->IsModified());
    EXPECT_EQ(fresh->GetRecordID(), -1);
    ui.messages.QueueAnswers({IDYES});
    fresh->OnCommand(cmd::ID_RECORD_SAVE);
    EXPECT_EQ(doc->GetDatabase().GetAllRecords().GetCount(), before + 1);
    EXPECT_FALSE(fresh->IsModified());
}

TEST_F(RecordEditCommands, AFormThatRefusesItsValuesStoresNothing) {
    FakeEditor* e = Edit(doc, ids[1]);
    ASSERT_NE(e, nullptr);
    e->form.Type(4, "Never stored");
    e->form.refuse = true;
    e->view.GetRecord()->OnCommand(cmd::ID_RECORD_SAVE);
    DBRecord stored;
    stored.m_bAutoDelete = false;
    stored.SetDatabase(&doc->GetDatabase());
    doc->GetDatabase().LoadRecord(stored, ids[1]);
    EXPECT_EQ(stored.GetField(4).GetText(), "Title 1");
    EXPECT_TRUE(e->view.GetRecord()->IsModified());
    // The form said why, once; the save added nothing of its own.
    EXPECT_EQ(ui.messages.Messages().size(), 1u);
    // A new record is not stored either.
    DBRecord* fresh = doc->GetRecordTemplate().OpenRecord(-1, TRUE);
    FakeEditor* n = editors->EditorOf(fresh);
    n->form.Type(4, "New");
    n->form.refuse = true;
    const long before = doc->GetDatabase().GetAllRecords().GetCount();
    fresh->OnCommand(cmd::ID_RECORD_SAVE);
    EXPECT_EQ(doc->GetDatabase().GetAllRecords().GetCount(), before);
    EXPECT_EQ(fresh->GetRecordID(), -1);
}

TEST_F(RecordEditCommands, DeactivationPullsWithoutAskingOrShowing) {
    FakeEditor* e = Edit(doc, ids[1]);
    ASSERT_NE(e, nullptr);
    e->form.Type(4, "Typed");
    e->view.OnDeactivate();
    EXPECT_EQ(e->view.GetRecord()->GetField(4).GetText(), "Typed");
    ASSERT_FALSE(e->form.pulls.empty());
    EXPECT_FALSE(e->form.pulls.back());  // no validation
    e->form.refuse = true;
    e->form.Type(4, "Bad");
    e->view.OnDeactivate();
    EXPECT_TRUE(ui.messages.Messages().empty());
}

}  // namespace
}  // namespace rectest
