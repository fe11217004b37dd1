/*
 * Shows the records of one group in a list frame and lets the user switch groups through a combo
 * box in the tool bar. A choice goes by name through OnGroupChosen to the view, and FillGroupCombo
 * then brings the combo and the window title into line. A small second view, m_comboView, is
 * attached to the document so that changes to its groups refill the combo. It belongs to the frame
 * and must leave the document before the frame dies; m_bComboViewAdded records whether it is
 * attached.
 */
#include "records/ui/group_frame.h"

#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>

#include "framework/ui/qt_text.h"
#include "records/db_document.h"
#include "records/db_hints.h"
#include "records/group_view.h"
#include "storage/db/db_database.h"

namespace {

using resources::ButtonMapEntry;

constexpr UINT kShowGroupString = 5317;  // "Show Group: "
constexpr unsigned kChildVisible = 0x50000000;
constexpr unsigned kChildVisibleTabStop = 0x50010000;
constexpr unsigned kDropDownList = 3;
constexpr unsigned kComboWidth = 150;
constexpr unsigned kComboListHeight = 300;

constexpr ButtonMapEntry kButtonMap[] = {
    {resources::kButtonMapText, cmd::ID_GROUP_COMBO_LABEL, 0, kShowGroupString, kChildVisible, 0, 0, 0},
    {resources::kButtonMapCombo, cmd::ID_GROUP_COMBO, 0, cmd::ID_GROUP_COMBO, kChildVisibleTabStop | kDropDownList,
     resources::MakeButtonSize(kComboWidth, 0), kComboListHeight, kComboListHeight},
    {resources::kButtonMapEnd, 0, 0, 0, 0, 0, 0, 0},
};

constexpr unsigned kButtons[] = {
    cmd::ID_GROUP_COMBO_LABEL, cmd::ID_GROUP_COMBO, 0, cmd::ID_VIEW_PREVIEW_PANE,
};

}  // namespace

BEGIN_MESSAGE_MAP(DBGroupFrame, DBRecordListFrame)
    ON_UPDATE_COMMAND_UI(cmd::ID_GROUP_COMBO, &DBGroupFrame::OnUpdateComboControl)
    ON_UPDATE_COMMAND_UI(cmd::ID_GROUP_COMBO_LABEL, &DBGroupFrame::OnUpdateComboControl)
END_MESSAGE_MAP()

void DBGroupFrame::OnUpdateComboControl(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

// Only hints about groups rebuild the combo; other document changes pass by. A refill also renews
// the window title, so a renamed group shows its new name there.
void DBGroupFrame::ComboView::OnUpdate(CView*, long lHint, CObject*) {
    switch (lHint) {
    case kHintGroupAdded:
    case kHintGroupRenamed:
    case kHintGroupDeleted:
    case kHintGroupMembersChanged:
        m_frame.FillGroupCombo();
        break;
    default:
        break;
    }
}

DBGroupFrame::DBGroupFrame(CCommandRouter& router, DBDocument& doc, QWidget* parent)
    : DBRecordListFrame(router, doc, parent), m_comboView(*this) {
    setObjectName(QStringLiteral("GroupFrame"));
}

// Covers a frame destroyed without ReleaseViews; after ReleaseViews the flag is false and the view
// is not removed twice.
DBGroupFrame::~DBGroupFrame() {
    if (m_bComboViewAdded && GetDBDocument() != nullptr)
        GetDBDocument()->RemoveView(&m_comboView);
}

// Both failure returns come before the combo's view is attached, so a half-built frame can be
// deleted without detaching it.
BOOL DBGroupFrame::CreateWindows() {
    if (!Create()) return FALSE;
    DBRecordListView* view = ReplaceListView(nullptr);
    if (view == nullptr) return FALSE;
    // Deleting the group closes its windows once the command has returned:
    // the view that ran it is still on the stack.
    QPointer<DBGroupFrame> self(this);
    // self is captured by value and becomes null if the frame is destroyed before the timer fires,
    // in which case the delayed close does nothing.
    view->SetCloseFrameHandler([self]() {
        QTimer::singleShot(0, [self]() {
            if (self) self->CloseFromDocument();
        });
    });
    GetDBDocument()->AddView(&m_comboView);
    m_bComboViewAdded = true;
    FillGroupCombo();
    return TRUE;
}

std::span<const unsigned> DBGroupFrame::GetToolBarButtons() const { return kButtons; }

std::span<const resources::ButtonMapEntry> DBGroupFrame::GetButtonMap() const { return kButtonMap; }

DBRecordListWindow* DBGroupFrame::MakeListWindow() { return new DBRecordListWindow(std::make_unique<DBGroupView>()); }

DBGroupView* DBGroupFrame::GetGroupView() const { return dynamic_cast<DBGroupView*>(GetListView()); }

// Null while there is no tool bar or no such combo on it, so callers must check.
QComboBox* DBGroupFrame::GetGroupCombo() const {
    CFrameToolBar* bar = GetToolBar();
    return bar != nullptr ? qobject_cast<QComboBox*>(bar->ControlOf(cmd::ID_GROUP_COMBO)) : nullptr;
}

void DBGroupFrame::FillGroupCombo() {
    QComboBox* combo = GetGroupCombo();
    DBDocument* doc = GetDBDocument();
    if (combo == nullptr || doc == nullptr) return;
    // Clearing and refilling would signal changes of the current row that no user made; the combo
    // stays silent until this function returns.
    const QSignalBlocker quiet(combo);
    combo->clear();
    DBDatabase& db = doc->GetDatabase();
    QStringList names;
    for (int i = 0; i < db.GetGroupCount(); ++i) names.push_back(ToQString(db.GetGroup(i)->GetName().GetText()));
    // Sorting separates the combo's rows from the database's group indexes: "beta", "Alpha" is
    // listed as Alpha, beta. That is why a choice is looked up by name and not by row.
    names.sort(Qt::CaseInsensitive);
    combo->addItems(names);
    DBGroupView* view = GetGroupView();
    if (view != nullptr && view->GetGroup() != nullptr) {
        // The refill loses the current row, so the name of the group on view is selected again.
        combo->setCurrentText(ToQString(view->GetGroup()->GetName().GetText()));
        setWindowTitle(ToQString(doc->GetTitle() + ": " + view->GetGroup()->GetName().GetText()));
    }
}

void DBGroupFrame::OnGroupChosen(const QString& name) {
    DBDocument* doc = GetDBDocument();
    DBGroupView* view = GetGroupView();
    if (doc == nullptr || view == nullptr) return;
    // A name that no longer belongs to a group leaves the view and the title unchanged.
    if (DBRecordSet* group = doc->GetDatabase().FindGroup(FromQString(name))) {
        view->ShowGroup(group);
        FillGroupCombo();
    }
}

void DBGroupFrame::OnToolBarControlCreated(UINT id, QWidget& control) {
    auto* combo = qobject_cast<QComboBox*>(&control);
    if (combo == nullptr || id != cmd::ID_GROUP_COMBO) return;
    // textActivated fires only when the user picks an entry, so the refill after a choice cannot
    // call OnGroupChosen again.
    QObject::connect(combo, &QComboBox::textActivated, this, [this](const QString& text) { OnGroupChosen(text); });
    // Fills the new combo at once; if no group is on view yet, it gets the names but the title
    // stays.
    FillGroupCombo();
}

void DBGroupFrame::ReleaseViews() {
    if (m_bComboViewAdded && GetDBDocument() != nullptr) GetDBDocument()->RemoveView(&m_comboView);
    // Cleared so that neither a second call nor the destructor removes the view again.
    m_bComboViewAdded = false;
    DBRecordListFrame::ReleaseViews();
}

bool DBGroupFrame::OwnsView(const CView* view) const {
    return view == &m_comboView || DBRecordListFrame::OwnsView(view);
}

// Returns a frame with its windows made, or null after deleting the one that failed.
DBGroupFrame* MakeGroupFrame(CCommandRouter& router, DBDocument& doc) {
    auto* frame = new DBGroupFrame(router, doc);
    if (!frame->CreateWindows()) {
        delete frame;
        return nullptr;
    }
    return frame;
}
