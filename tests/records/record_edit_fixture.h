/*
 * Opening a record runs CreateNewFrame, which builds a FakeEditor, links its view and form by raw
 * pointers, attaches the view to the record and queues the editor in pending; InitialUpdateFrame
 * then finds it by its document and runs the view's first update. Tests reach the result through
 * Edit and EditorOf, drive the view with commands and read the form's public state. Closing a
 * window moves its editor from editors to gone, so editors holds just the open ones.
 * RecordEditTest installs one workform, numbered 0, which Store gives to its records.
 */
#pragma once
// Record editors without windows: a frame factory that gives every record a
// RecordEditView on a fake form. The form keeps one text per field control,
// filled by the loading exchange and typed into by the test; the saving
// exchange copies the typed fields into the record, or refuses (a value the
// form cannot take) when told to.

#include <map>
#include <memory>
#include <vector>

#include "records/record_edit_view.h"
#include "tests/records/records_fixture.h"

namespace rectest {

class FakeEditForm : public IRecordEditForm, public IRecordEditFrame {
public:
    void LoadForm(DBRecord& record) override {
        ++loads;
        controls.clear();
        typed.clear();
        // A control exists for a field that holds text or that the workform has. An empty field
        // outside the workform gets none.
        for (int n = 1; n <= kRecordFieldCount; ++n) {
            const CWorkform& wf = GetWorkformList().FindByID(record.GetWorkformID());
            if (!record.GetField(n).IsEmpty() || wf.HasField(n))
                controls[n] = record.GetField(n);
        }
        // Field 0 means no focus. A focused field that has no control after the load must not stay
        // current.
        if (current != 0 && controls.count(current) == 0)
            current = 0;
    }
    BOOL SaveForm(DBRecord& record, bool validate) override {
        // Logged before the refusal check, so refused pulls count too.
        pulls.push_back(validate);
        if (refuse) {
            // A pull without validation fails silently. On refusal typed is kept, so a later save
            // can still copy the fields.
            if (validate)
                AfxMessageBox("Please enter an integer.", MB_OK);
            return FALSE;
        }
        // Untouched fields are not written back. A field typed twice is listed twice, which is
        // harmless because both passes copy the control's latest text.
        for (int n : typed) record.SetField(n, controls[n]);
        typed.clear();
        return TRUE;
    }
    void ClearForm() override { controls.clear(); }
    int GetCurrentField() const override { return current; }
    void GetSelection(int& start, int& end) const override {
        start = selStart;
        end = selEnd;
    }
    CString GetFieldControlText(int field) const override {
        auto it = controls.find(field);
        return it != controls.end() ? it->second.GetText() : CString();
    }
    void InsertStyledText(int field, const CStyledString& text) override {
        CStyledString& c = controls[field];
        // One selection serves all fields, so it may be left over from a longer text and is
        // clamped to this one. With "rats" and the caret at 4, inserting "/ mice" gives "rats/
        // mice" and puts the caret at 10. Unlike Type, this leaves the record's modified flag
        // alone.
        const int end = std::min(selEnd, c.GetLength());
        const int start = std::min(selStart, end);
        c = c.Left(start) + text + c.Mid(end);
        selStart = selEnd = start + text.GetLength();
        typed.push_back(field);
    }
    void FocusField(int field) override { current = field; }
    bool IsControlKeyDown() const override { return ctrl; }
    void Beep() override { ++beeps; }
    IRecordEditFrame* GetEditFrame() override { return this; }
    CView* GetActiveRecordView() override { return view; }

    // The user types text into field (the control's whole text).
    void Type(int field, const CString& text) {
        controls[field] = CStyledString(text);
        typed.push_back(field);
        current = field;
        selStart = selEnd = static_cast<int>(text.size());
        if (view != nullptr && view->GetRecord() != nullptr)
            view->GetRecord()->SetModifiedFlag(TRUE);
    }

    RecordEditView* view = nullptr;
    std::map<int, CStyledString> controls;
    std::vector<int> typed;
    std::vector<bool> pulls;  // validate flag of every saving exchange
    int current = 0;
    int selStart = 0, selEnd = 0;
    int beeps = 0;
    int loads = 0;
    bool refuse = false;
    bool ctrl = false;
};

// One editor window: its view and form.
struct FakeEditor {
    RecordEditView view;
    FakeEditForm form;
};

// Record templates get editors; other kinds the fake views of FakeFrames.
class FakeEditorFrames : public FakeFrames {
public:
    bool CreateNewFrame(CDocTemplate& tmpl, CDocument& doc) override {
        if (tmpl.GetResourceID() != DBRecordTemplate::kRecordEditorResource)
            return FakeFrames::CreateNewFrame(tmpl, doc);
        resources.push_back(tmpl.GetResourceID());
        // A scripted failure still leaves the resource logged, but no editor is made.
        if (fail)
            return false;
        auto editor = std::make_unique<FakeEditor>();
        FakeEditor* e = editor.get();
        e->view.SetForm(&e->form);
        e->form.view = &e->view;
        e->view.closeFrame = [this, e]() {
            // The view leaves its document before the editor is retired, so the document keeps no
            // pointer to a closed window.
            if (e->view.GetDocument() != nullptr)
                e->view.GetDocument()->RemoveView(&e->view);
            ++closed;
            for (auto it = editors.begin(); it != editors.end(); ++it)
                if (it->get() == e) {
                    // Moved, not destroyed: this lambda is stored in the editor's own view and is
                    // still running. The break is needed because erase invalidates the iterator.
                    gone.push_back(std::move(*it));
                    editors.erase(it);
                    break;
                }
        };
        doc.AddView(&e->view);
        pending.push_back(e);
        editors.push_back(std::move(editor));
        return true;
    }
    void InitialUpdateFrame(CDocTemplate& tmpl, CDocument& doc, bool visible) override {
        FakeFrames::InitialUpdateFrame(tmpl, doc, visible);
        for (auto it = pending.begin(); it != pending.end(); ++it)
            if ((*it)->view.GetDocument() == &doc) {
                FakeEditor* e = *it;
                // Dequeued before the update, since a window opened during OnInitialUpdate would
                // change pending and invalidate the iterator.
                pending.erase(it);
                e->view.OnInitialUpdate();
                break;
            }
    }
    FakeEditor* EditorOf(CDocument* doc) {
        for (auto& e : editors)
            if (e->view.GetDocument() == doc)
                return e.get();
        return nullptr;
    }

    // Held by pointer because view, form and closeFrame keep raw addresses that must survive the
    // vector's growth.
    std::vector<std::unique_ptr<FakeEditor>> editors;
    // Closed windows stay until the test ends (a command may still be
    // returning through them).
    std::vector<std::unique_ptr<FakeEditor>> gone;
    std::vector<FakeEditor*> pending;
};

class RecordEditTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        editors = std::make_unique<FakeEditorFrames>();
        CWorkformNames names;
        // "---" marks a field the workform lacks. Names are indexed from 0 and fields from 1, so
        // names[37] is field 38; MakeDefinition lists fields 1, 4, 10, 38 and 45.
        for (int n = 1; n <= kRecordFieldCount; ++n) names[static_cast<std::size_t>(n - 1)] = "---";
        names[0] = "Author";
        names[3] = "Title";
        names[9] = "Journal";
        names[37] = "URL";
        names[44] = "Keywords";
        GetWorkformList().UpdateFromDefinition(MakeDefinition("Journal, Article", 0, names));
    }
    void TearDown() override {
        held.clear();
        // Documents close while the factory still exists, because they point to its views and
        // closeFrame uses its vectors.
        if (app && app->GetDocManager())
            app->CloseAllDocuments(FALSE);
        editors.reset();
        RecordsTest::TearDown();
    }
    static CWorkformDefinition MakeDefinition(const CString& title, int number, const CWorkformNames& names) {
        CWorkformDefinition def;
        def.title = title;
        def.number = static_cast<std::int16_t>(number);
        def.names = names;
        for (int n = 1; n <= kRecordFieldCount; ++n)
            if (names[static_cast<std::size_t>(n - 1)] != "---") def.fields.Add(n);
        return def;
    }
    // Stores a record with the given fields; returns its id.
    LONG Store(DBDocument* doc, std::initializer_list<std::pair<int, const char*>> fields) {
        DBDatabase& db = doc->GetDatabase();
        DBRecord r;
        // The record is on the stack, so it must not delete itself.
        r.m_bAutoDelete = false;
        r.SetDatabase(&db);
        r.SetWorkformID(0);
        for (const auto& [n, text] : fields) r.SetField(n, CStyledString(text));
        r.SetRecordNumber(db.GetNextRecordNumber());
        const LONG id = db.GetFreeRecordNumber();
        db.AddRecord(r, id);
        db.Commit();
        return id;
    }
    // Opens id in an editor window (with the list it came from).
    FakeEditor* Edit(DBDocument* doc, LONG id, const DBRecordSet* list = nullptr) {
        // Null when the record does not open or has no editor window, so callers check the result
        // first.
        DBRecord* record = doc->GetRecordTemplate().OpenRecord(id, TRUE, nullptr, list, 0);
        return record != nullptr ? editors->EditorOf(record) : nullptr;
    }

    std::unique_ptr<FakeEditorFrames> editors;
};

}  // namespace rectest
