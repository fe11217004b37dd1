#pragma once
// DBRecordTemplate: the factory and registry of the record documents
// (DBRecord) of one database document. It opens a record for editing or
// returns the one already open, makes blank new records, attaches every
// record it holds to its database document (the record's DBRecordHost) and
// remembers the last two records opened or first stored, for "Insert
// Previous Record".
//
// Records opened without a window (batch work, formatting) are registered
// like those in editor windows, so FindRecordDocument finds both. Frames
// come from the window layer through the installed frame factory
// (ui::DocFrames(), platform/core/doc_template.h), asked with this template,
// whose resource id (3) names the record editor frame.
//
// Remembered ids (previous, last), both -1 at first:
//   OpenRecord(id != -1)      previous := last (when last != -1); last := id
//   OpenRecord(-1)            previous := last (when last != -1)
//   a new record first stored previous := last (when last != -1); last := id

#include <functional>
#include <vector>

#include "platform/core/doc_template.h"

class CView;
class DBDocument;
class DBRecord;
class DBRecordSet;

// A record editor frame of the window layer that OpenRecord may reuse: its
// active view is moved to the record opened.
class IRecordEditFrame {
public:
    virtual ~IRecordEditFrame() = default;
    virtual CView* GetActiveRecordView() = 0;
};

// A record view that steps through a list of records (the record editor's
// First/Previous/Next/Last): OpenRecord hands it the list it was opened from.
class IRecordNavigationView {
public:
    virtual ~IRecordNavigationView() = default;
    // records: a copy is kept; position: the record's place in the list.
    virtual void SetNavigation(const DBRecordSet& records, int position) = 0;
};

class DBRecordTemplate : public CMultiDocTemplate {
    DECLARE_DYNAMIC(DBRecordTemplate)

public:
    // The resource id of the record editor (3); owner: the database document.
    DBRecordTemplate(UINT nIDResource, DBDocument* owner);
    // Records still registered (held by references) are detached from the
    // database document: using them afterwards fails instead of reaching a
    // document that is gone.
    ~DBRecordTemplate() override;

    DBDocument* GetDatabaseDocument() const { return m_pDocument; }

    // The framework's add, then the record belongs to the database document.
    void AddDocument(CDocument* pDoc) override;
    // The framework's remove, then the record belongs to no document.
    void RemoveDocument(CDocument* pDoc) override;

    // The first open record document whose record id is id; nullptr.
    virtual DBRecord* FindRecordDocument(LONG id) const;

    // Opens record id (-1: a new record) and returns it, or nullptr (every
    // failure has been shown). An open record is returned (its views' edits
    // pulled in) and, when made visible, its editor is brought to the front;
    // one open only without a window gets one. A new record document is made
    // for any other id, after checking that the id is still in the database
    // (message 4128 otherwise), and loaded; a record whose load failed is
    // discarded, never handed out half loaded. makeVisible: the record gets
    // an editor window, in frame when given (its active view moves to the
    // record), else in a new frame; navigation, when given, goes to the
    // editor's views with navPosition.
    virtual DBRecord* OpenRecord(LONG id, BOOL makeVisible, IRecordEditFrame* frame = nullptr,
                                 const DBRecordSet* navigation = nullptr, int navPosition = 0);

    // The remembered previous record, when it is set and still in the
    // database.
    BOOL GetPreviousRecordID(LONG& id) const;
    LONG GetLastRecordID() const { return m_nLastID; }
    // A new record was first stored under id (DBRecord::Save).
    void OnNewRecordStored(LONG id);

    // The open record documents, in the order they were added.
    std::vector<DBRecord*> GetRecords() const;
    // UpdateAllViews on every open record document.
    void UpdateAllRecords(CView* pSender, long lHint, CObject* pHint = nullptr);

    // The text of the record editor's document string.
    static constexpr const char* kDocString = "Edit Record\n\n\n\n\n\n";
    static constexpr UINT kRecordEditorResource = 3;

protected:
    // The last record id becomes the previous one (the last stays).
    void RememberPreviousAsLast();
    // Records are not opened by file name: a path gives nullptr, no path a
    // new record (with a window when bMakeVisible).
    CDocument* OpenDocumentFileVisible(const char* lpszPathName, BOOL bMakeVisible) override;

private:
    // Frames record; false (after message 61700) when no frame was made.
    bool MakeFrame(DBRecord& record, const DBRecordSet* navigation, int navPosition);
    void MoveRememberedIDs(LONG openedID);

    DBDocument* m_pDocument;
    LONG m_nPreviousID = -1;
    LONG m_nLastID = -1;
};

// A record made from a web page. The interchange module's web-page record
// (run-time class kURLRecordClass) implements it; the template creates that
// record by its class name, so this library needs nothing of the module.
class IURLRecord {
public:
    virtual ~IURLRecord() = default;
    // Makes the record new and downloads url into it; FALSE (every
    // failure shown, Cancel silent) when there is no page.
    virtual BOOL LoadURL(const CString& url) = 0;
};

// A web-page frame whose panes move to a new record (its New Record from
// the browser): the page pane and the record pane.
class IURLRecordFrame {
public:
    virtual ~IURLRecordFrame() = default;
    virtual std::vector<CView*> GetURLPanes() = 0;
};

// The address of the page the user wants as a record (the window layer
// asks; Cancel gives false and nothing is shown).
using ActiveURLPrompt = std::function<bool(CString& url)>;
// Installs prompt (empty: none, every ask gives false); returns the one
// before.
ActiveURLPrompt SetActiveURLPrompt(ActiveURLPrompt prompt);
bool GetActiveURL(CString& url);

// The record template of a database document. Web-page records (a record
// made from a URL, shown in a frame of their own) open through it; the frame
// resource of those windows is kept here.
class DBURLRecordTemplate : public DBRecordTemplate {
    DECLARE_DYNAMIC(DBURLRecordTemplate)

public:
    DBURLRecordTemplate(UINT nIDResource, DBDocument* owner, UINT nURLResourceID);
    UINT GetURLResourceID() const { return m_nURLResourceID; }

    static constexpr const char* kURLRecordClass = "CURLRecord";

    // A new web-page record of url: created by its run-time class, added
    // to this template, loaded (deleted and nullptr when that fails); with
    // frame its panes become the record's views, else a new frame of the
    // URL resource (61700 when none is made). Titled "<database>:New
    // Record" and shown.
    DBRecord* OpenNewURLRecord(const CString& url, IURLRecordFrame* frame);

private:
    UINT m_nURLResourceID;
    // Asks the frame factory for frames of the URL resource.
    CMultiDocTemplate m_urlFrames;
};
