/*
 * Opens, registers and finds the record documents of one database and keeps the two remembered
 * record ids. AddDocument puts a record on the template's list and ties it to its database
 * document; lookups and hints then walk that list. OpenRecord reuses a listed record or makes and
 * loads one, and gives it a window when asked. OpenNewURLRecord does the like for web pages, with
 * frames from a second template. When either returns null, a record it made itself has been
 * deleted.
 */
#include "records/db_record_template.h"

#include <algorithm>
#include <utility>

#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "platform/core/utf8.h"
#include "records/db_document.h"
#include "storage/db/db_database.h"
#include "storage/db/db_record.h"
#include "storage/value/record_set.h"

IMPLEMENT_DYNAMIC(DBRecordTemplate, CMultiDocTemplate)
IMPLEMENT_DYNAMIC(DBURLRecordTemplate, DBRecordTemplate)

DBRecordTemplate::DBRecordTemplate(UINT nIDResource, DBDocument* owner)
    : CMultiDocTemplate(nIDResource, RUNTIME_CLASS(DBRecord)), m_pDocument(owner) {
    SetDocString(kDocString);
}

DBRecordTemplate::~DBRecordTemplate() {
    // The list belongs to the base class, so the records are detached here, before the base
    // destructor runs.
    for (CDocument* doc : m_docList)
        if (auto* record = dynamic_cast<DBRecord*>(doc))
            record->SetHost(nullptr);
}

void DBRecordTemplate::AddDocument(CDocument* pDoc) {
    CMultiDocTemplate::AddDocument(pDoc);
    if (auto* record = dynamic_cast<DBRecord*>(pDoc))
        record->SetHost(m_pDocument);
}

void DBRecordTemplate::RemoveDocument(CDocument* pDoc) {
    CMultiDocTemplate::RemoveDocument(pDoc);
    // A record being destroyed is no longer a DBRecord here; it needs nothing.
    if (auto* record = dynamic_cast<DBRecord*>(pDoc))
        record->SetHost(nullptr);
}

DBRecord* DBRecordTemplate::FindRecordDocument(LONG id) const {
    for (CDocument* doc : m_docList) {
        auto* record = dynamic_cast<DBRecord*>(doc);
        if (record != nullptr && record->GetRecordID() == id)
            return record;
    }
    return nullptr;
}

std::vector<DBRecord*> DBRecordTemplate::GetRecords() const {
    std::vector<DBRecord*> records;
    for (CDocument* doc : m_docList)
        if (auto* record = dynamic_cast<DBRecord*>(doc))
            records.push_back(record);
    return records;
}

// GetRecords returns a copy of the list, so a record opened while a view handles the hint does not
// upset this loop.
void DBRecordTemplate::UpdateAllRecords(CView* pSender, long lHint, CObject* pHint) {
    for (DBRecord* record : GetRecords()) record->UpdateAllViews(pSender, lHint, pHint);
}

// The previous id is checked against the database on each call, because its record may have been
// deleted since. id is written only when the result is TRUE.
BOOL DBRecordTemplate::GetPreviousRecordID(LONG& id) const {
    if (m_nPreviousID == -1 || m_pDocument == nullptr)
        return FALSE;
    if (!m_pDocument->GetDatabase().GetAllRecords().Contains(m_nPreviousID))
        return FALSE;
    id = m_nPreviousID;
    return TRUE;
}

// With previous 5 and last 12, opening record 20 gives 12 and 20, while opening a new record (-1)
// gives 12 and 12. If that new record is then stored as 30, OnNewRecordStored makes them 12 and
// 30.
void DBRecordTemplate::MoveRememberedIDs(LONG openedID) {
    if (m_nLastID != -1)
        m_nPreviousID = m_nLastID;
    if (openedID != -1)
        m_nLastID = openedID;
}

void DBRecordTemplate::RememberPreviousAsLast() { m_nPreviousID = m_nLastID; }

void DBRecordTemplate::OnNewRecordStored(LONG id) {
    if (m_nLastID != -1)
        m_nPreviousID = m_nLastID;
    m_nLastID = id;
}

bool DBRecordTemplate::MakeFrame(DBRecord& record, const DBRecordSet* navigation, int navPosition) {
    // A document with this flag set deletes itself when its last view goes. A frame that fails
    // halfway could trigger that and leave the caller with a dangling pointer, so the flag is off
    // during creation and put back on success, failure and exception alike.
    const bool autoDelete = record.m_bAutoDelete;
    record.m_bAutoDelete = false;
    bool framed = false;
    try {
        framed = CreateNewFrame(&record);
    } catch (...) {
        record.m_bAutoDelete = autoDelete;
        throw;
    }
    record.m_bAutoDelete = autoDelete;
    if (!framed) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return false;
    }
    if (navigation != nullptr) {
        for (CView* view : std::vector<CView*>(record.GetViews()))
            if (auto* nav = dynamic_cast<IRecordNavigationView*>(view))
                nav->SetNavigation(*navigation, navPosition);
    }
    return true;
}

DBRecord* DBRecordTemplate::OpenRecord(LONG id, BOOL makeVisible, IRecordEditFrame* frame,
                                       const DBRecordSet* navigation, int navPosition) {
    // -1 is not looked up, so asking for a new record makes another one even while an unsaved one
    // is open.
    DBRecord* record = id != -1 ? FindRecordDocument(id) : nullptr;
    bool created = false;
    if (record != nullptr) {
        // The caller may read the fields at once, even without a window, so text still sitting in
        // an open editor has to be in the record first.
        record->UpdateAllViewsData(TRUE);
        if (!makeVisible)
            return record;
        // Bringing an open editor to the front returns early: its title, navigation list and the
        // remembered ids stay as they are.
        if (frame == nullptr && record->HasViews()) {
            record->GetViews().front()->ActivateFrame();
            return record;
        }
        // With a frame the record moves into it below; a record open only
        // without a window gets one.
    } else {
        CDocument* doc = CreateNewDocument();
        record = dynamic_cast<DBRecord*>(doc);
        if (record == nullptr) {
            delete doc;
            AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
            return nullptr;
        }
        // Marks the record as this call's to delete. If framing fails later, a record that was
        // already open must survive.
        created = true;
        DBDatabase& db = m_pDocument->GetDatabase();
        if (id == -1) {
            BOOL ok = FALSE;
            try {
                ok = record->InitNew();
            } catch (const CException& e) {
                ReportException(e);
            }
            if (!ok) {
                delete record;
                return nullptr;
            }
        } else if (!db.GetAllRecords().Contains(id)) {
            delete record;
            AfxMessageBox(FormatMessageId(DBDocument::kMsgRecordDeleted, FromUtf8(db.GetPathName())), MB_OK);
            return nullptr;
        } else if (!record->Load(id)) {
            // Load has shown why. A record that did not load completely is
            // never handed out: saving it would write its partial fields over
            // the stored record.
            delete record;
            return nullptr;
        }
        // Opening without a window ends here, before MoveRememberedIDs, so batch work does not
        // disturb the remembered ids.
        if (!makeVisible)
            return record;
    }

    if (frame != nullptr) {
        if (CView* view = frame->GetActiveRecordView()) {
            // The view leaves its old document before it joins the new one. A view already on this
            // record keeps its document, so it is not added twice.
            if (CDocument* previous = view->GetDocument(); previous != nullptr && previous != record)
                previous->RemoveView(view);
            if (view->GetDocument() == nullptr)
                record->AddView(view);
        }
    } else if (!MakeFrame(*record, navigation, navPosition)) {
        if (created)
            delete record;
        return nullptr;
    }

    record->SetTitle(m_pDocument->GetTitle() + (id == -1 ? ":New Record" : ":Edit Record"));
    InitialUpdateFrame(record, true);
    // Moved last, so an open that failed leaves both ids unchanged.
    MoveRememberedIDs(id);
    return record;
}

CDocument* DBRecordTemplate::OpenDocumentFileVisible(const char* lpszPathName, BOOL bMakeVisible) {
    if (lpszPathName != nullptr)
        return nullptr;
    return OpenRecord(-1, bMakeVisible);
}

DBURLRecordTemplate::DBURLRecordTemplate(UINT nIDResource, DBDocument* owner, UINT nURLResourceID)
    : DBRecordTemplate(nIDResource, owner),
      m_nURLResourceID(nURLResourceID),
      m_urlFrames(nURLResourceID, RUNTIME_CLASS(DBRecord)) {}

DBRecord* DBURLRecordTemplate::OpenNewURLRecord(const CString& url, IURLRecordFrame* frame) {
    // The object must be both a DBRecord, to be registered and shown, and an IURLRecord, to be
    // loaded. If nothing was created, both casts give null and the delete does nothing.
    CObject* object = CRuntimeClass::CreateObject(kURLRecordClass);
    auto* record = dynamic_cast<DBRecord*>(object);
    auto* page = dynamic_cast<IURLRecord*>(object);
    if (record == nullptr || page == nullptr) {
        delete object;
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return nullptr;
    }
    // Registered with this template rather than m_urlFrames, which only supplies frames. Lookups
    // and hints therefore reach the record, and it has its host before LoadURL runs.
    AddDocument(record);
    BOOL loaded = FALSE;
    try {
        loaded = page->LoadURL(url);
    } catch (const CException& e) {
        ReportException(e);
    }
    if (!loaded) {
        delete record;
        return nullptr;
    }
    if (frame != nullptr) {
        for (CView* view : frame->GetURLPanes()) {
            if (CDocument* previous = view->GetDocument(); previous != nullptr && previous != record)
                previous->RemoveView(view);
            if (view->GetDocument() == nullptr) record->AddView(view);
        }
    } else {
        // The flag is held off for the same reason as in MakeFrame, but here a CException is
        // reported and treated as a missing frame instead of being passed on.
        const bool autoDelete = record->m_bAutoDelete;
        record->m_bAutoDelete = false;
        bool framed = false;
        try {
            framed = m_urlFrames.CreateNewFrame(record);
        } catch (const CException& e) {
            ReportException(e);
        }
        record->m_bAutoDelete = autoDelete;
        if (!framed) {
            AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
            delete record;
            return nullptr;
        }
    }
    record->SetTitle(GetDatabaseDocument()->GetTitle() + ":New Record");
    m_urlFrames.InitialUpdateFrame(record, true);
    // The page has no stored id yet, so only the previous id moves. The test keeps a last id of -1
    // from wiping out a previous id that is still useful.
    if (GetLastRecordID() != -1) RememberPreviousAsLast();
    return record;
}

namespace {

// A local static is built on first use, so a prompt can be installed during static initialisation
// too. The reference lets SetActiveURLPrompt swap it in place.
ActiveURLPrompt& InstalledActiveURLPrompt() {
    static ActiveURLPrompt prompt;
    return prompt;
}

}  // namespace

ActiveURLPrompt SetActiveURLPrompt(ActiveURLPrompt prompt) {
    return std::exchange(InstalledActiveURLPrompt(), std::move(prompt));
}

// url is cleared first so that old text cannot pass for an answer. The prompt is tested before the
// call because calling an empty std::function throws, and a prompt that returns true with an empty
// address still counts as no answer.
bool GetActiveURL(CString& url) {
    url.clear();
    return InstalledActiveURLPrompt() && InstalledActiveURLPrompt()(url) && !url.empty();
}
