/*
 * Puts the editor of one record into an MDI child window: a toolbar with the workform box and
 * record number, and below it the form of a RecordEditView. The record is the view's document, and
 * the frame owns the view. What the user enters in the toolbar goes to the view at once; values to
 * display come in through ShowRecordValues. The constructor only connects the parts, while
 * placement and the view's initial update wait for the first show. Later, losing activation makes
 * the view take over the fields, and closing saves the placement.
 */
#include "records/ui/record_edit_frame.h"

#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QLineEdit>
#include <QMainWindow>
#include <QShowEvent>
#include <QToolBar>

#include "base/option_settings.h"
#include "framework/ui/qt_text.h"
#include "framework/ui/window_placement_ui.h"
#include "platform/core/report.h"
#include "platform/ui/command_routing.h"
#include "records/db_document.h"
#include "records/record_edit_placement.h"
#include "records/ui/record_list_images.h"
#include "records/ui/record_list_menus.h"
#include "resources/accelerators.h"
#include "resources/commands.h"
#include "storage/db/db_record.h"
#include "storage/db/workform.h"

RecordEditFrame::RecordEditFrame(CCommandRouter& router, DBRecord& record, QWidget* parent)
    : RecordEditFrame(router, record, std::make_unique<RecordEditView>(), parent) {}

RecordEditFrame::RecordEditFrame(CCommandRouter& router, DBRecord& record, std::unique_ptr<RecordEditView> view,
                                 QWidget* parent)
    : SECMDIChildWndX(parent), m_router(router), m_pView(std::move(view)) {
    setObjectName(QStringLiteral("RecordEditFrame"));
    // The toolbar comes first: the form receives this frame, whose ShowRecordValues,
    // GetChosenWorkform and GetRecordNumberText use the toolbar's widgets without a null check.
    CreateRecordToolBar();
    m_pForm = new RecordEditWindow(*m_pView, *this, this);
    m_pView->SetForm(m_pForm);
    // The callbacks hold a plain pointer to the frame. That works because the frame owns the view,
    // so they do not outlive it.
    m_pView->closeFrame = [this]() { CloseWithoutPrompt(); };
    m_pView->activateFrame = [this]() {
        if (QMdiArea* area = mdiArea()) area->setActiveSubWindow(this);
        // Activating alone would leave a minimised window minimised.
        showNormal();
    };
    record.AddView(m_pView.get());
    SetView(m_pForm, m_pView.get(), nullptr);
    m_router.InstallAccelerators(resources::FindAccelerators(cmd::IDR_RECORD_EDITOR), *this);
    resize(640, 560);
    m_pForm->contextMenu = [this](const QPoint& global) {
        QMenu menu(this);
        BuildPopupMenu(menu, RecordContextMenu(cmd::IDR_RECORD_EDIT_CONTEXT), m_router);
        menu.exec(global);
    };
    // Leaving the window pulls the fields into the record: no question and
    // no message inside a change of focus.
    QObject::connect(this, &QMdiSubWindow::windowStateChanged, this,
                     [this](Qt::WindowStates before, Qt::WindowStates now) {
                         // Only the step from active to inactive counts. Going from active and
                         // maximised to maximised runs the call; minimising a window that was
                         // already inactive does not.
                         if ((before & Qt::WindowActive) && !(now & Qt::WindowActive))
                             CallGuarded([&]() { m_pView->OnDeactivate(); });
                     });
}

RecordEditFrame::~RecordEditFrame() {
    // The view is detached here, while it still exists; the frame's members are destroyed only
    // after this body.
    if (CDocument* doc = m_pView->GetDocument()) doc->RemoveView(m_pView.get());
}

void RecordEditFrame::CreateRecordToolBar() {
    m_pBar = new QToolBar(QStringLiteral("Record"), &Inner());
    m_pBar->setObjectName(QStringLiteral("Bar%1").arg(cmd::ID_EDIT_RECORD_TOOLBAR));
    m_pBar->setMovable(false);
    m_pBar->addWidget(new QLabel(QStringLiteral("Workform: "), m_pBar));
    m_pWorkforms = new QComboBox(m_pBar);
    m_pWorkforms->setObjectName(QStringLiteral("Control%1").arg(cmd::ID_EDIT_WORKFORM_BOX));
    m_pWorkforms->setFixedWidth(150);
    // The box keeps each title with its workform's number: a title is never
    // read back as a letter.
    const CWorkformList& list = GetWorkformList();
    for (int i = 0; i < list.GetCount(); ++i)
        m_pWorkforms->addItem(ToQString(list.GetAt(i).GetTitle()), static_cast<int>(list.GetAt(i).GetID()));
    // Sorting by title moves each item's number along with it. From here on a row is not an index
    // into the workform list, so lookups go through the item data.
    m_pWorkforms->model()->sort(0);
    m_pBar->addWidget(m_pWorkforms);
    QObject::connect(m_pWorkforms, &QComboBox::activated, this, [this](int index) {
        const int number = m_pWorkforms->itemData(index).toInt();
        const CString title = FromQString(m_pWorkforms->itemText(index));
        CallGuarded([&]() { m_pView->OnWorkformChosen(number, title); });
    });
    m_pBar->addSeparator();
    m_pBar->addWidget(new QLabel(QStringLiteral("Record Number: "), m_pBar));
    m_pNumber = new QLineEdit(m_pBar);
    m_pNumber->setObjectName(QStringLiteral("Control%1").arg(cmd::ID_EDIT_RECORD_NUMBER));
    m_pNumber->setFixedWidth(64);
    m_pBar->addWidget(m_pNumber);
    // textEdited reports only the user's typing, not setText, so a number put in by
    // ShowRecordValues does not count as a change.
    QObject::connect(m_pNumber, &QLineEdit::textEdited, this, [this]() { m_pView->OnRecordNumberChanged(); });
    m_pBar->addSeparator();
    static constexpr UINT kButtons[] = {cmd::ID_DB_CLEAR_MARKED,
                                        cmd::ID_EDIT_TOGGLE_MARK,
                                        0,
                                        cmd::ID_EDIT_CONFIGURE_EDIT_RECORD,
                                        cmd::ID_EDIT_SHOW_EMPTY_FIELDS,
                                        cmd::ID_RECORD_OPEN_URL,
                                        0,
                                        cmd::ID_RECORD_FIND,
                                        cmd::ID_RECORD_TOOLBAR_FIRST,
                                        cmd::ID_RECORD_TOOLBAR_PREVIOUS,
                                        cmd::ID_RECORD_TOOLBAR_NEXT,
                                        cmd::ID_RECORD_TOOLBAR_LAST};
    // Matched to kButtons by index: both arrays need the same length, with an empty text wherever
    // kButtons has a 0.
    static const char* const kTexts[] = {"Clear Marked", "Mark", "", "Configure", "Empty Fields", "Open URL",
                                         "",             "Find", "|<", "<", ">", ">|"};
    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
        if (kButtons[i] == 0) {
            m_pBar->addSeparator();
            continue;
        }
        QAction* action = m_router.Action(kButtons[i]);
        // The action belongs to the router, and other windows may show it too, so a text or icon
        // it already has is kept and only gaps are filled.
        if (action->text().isEmpty()) action->setText(QString::fromLatin1(kTexts[i]));
        // The pictures the record list's bar has for the same commands.
        if (action->icon().isNull()) {
            const QIcon icon = RecordListButtonImage(kButtons[i]);
            if (!icon.isNull()) action->setIcon(icon);
        }
        m_pBar->addAction(action);
    }
    Inner().addToolBar(Qt::TopToolBarArea, m_pBar);
}

void RecordEditFrame::ShowRecordValues(int workform, long number) {
    m_pBar->setVisible(g_ShowRecordToolbar.Get() != 0);
    // Both widgets stay silent until the method returns, so that displaying values is not taken
    // for editing them.
    const QSignalBlocker blockBox(m_pWorkforms);
    const QSignalBlocker blockNumber(m_pNumber);
    // A workform number that is not in the box gives row -1: the box shows no selection, and
    // GetChosenWorkform then returns -1.
    m_pWorkforms->setCurrentIndex(m_pWorkforms->findData(workform));
    m_pNumber->setText(QString::number(number));
    DBRecord* record = m_pView->GetRecord();
    // A record that is missing or has no database counts as not modifiable. The number field
    // becomes read-only instead of disabled, so its text can still be selected and copied.
    const bool modifiable = record != nullptr && record->GetDatabase() != nullptr && record->GetDatabase()->CanModify();
    m_pWorkforms->setEnabled(modifiable);
    m_pNumber->setReadOnly(!modifiable);
}

int RecordEditFrame::GetChosenWorkform() const {
    const int index = m_pWorkforms->currentIndex();
    return index < 0 ? -1 : m_pWorkforms->itemData(index).toInt();
}

CString RecordEditFrame::GetRecordNumberText() const { return FromQString(m_pNumber->text()); }

// The order runs from the innermost target outwards: the text field's commands, the view, the
// record, its database, and last the frame. The database is added only when there is a record.
void RecordEditFrame::AppendCommandRoute(std::vector<CCmdTarget*>& route) {
    route.push_back(&m_pForm->GetTextCommands());
    route.push_back(m_pView.get());
    if (DBRecord* record = m_pView->GetRecord()) {
        route.push_back(record);
        if (DBDocument* db = m_pView->GetDBDocument()) route.push_back(db);
    }
    route.push_back(this);
}

BOOL RecordEditFrame::RouteCommand(UINT id) { return RouteCommandThenMain(id, m_router); }

void RecordEditFrame::showEvent(QShowEvent* event) {
    SECMDIChildWndX::showEvent(event);
    // The record template has handed the view its list by now.
    if (!m_bInitialised) {
        // Set before the work, so that another show event arriving during it does not start it
        // again. The current field is asked for last, after the initial update.
        m_bInitialised = true;
        PlaceFromSavedPlacement();
        CallGuarded([&]() { m_pView->OnInitialUpdate(); });
        m_pForm->FocusField(m_pForm->GetCurrentField());
    }
}

void RecordEditFrame::closeEvent(QCloseEvent* event) {
    // Saved before the base class handles the event, while the window still has its place.
    SaveWindowPlacement(*this, kSection);
    SECMDIChildWndX::closeEvent(event);
}

void RecordEditFrame::PlaceFromSavedPlacement() {
    WindowPlacement wp;
    QMdiArea* area = mdiArea();
    // With no area, a maximised window, nothing saved or a saved rectangle without width or
    // height, the window keeps the size and position it has.
    if (area == nullptr || isMaximized() || !ReadWindowPlacement(kSection, wp) || wp.right <= wp.left ||
        wp.bottom <= wp.top)
        return;
    std::vector<std::pair<int, int>> corners;
    for (QMdiSubWindow* sub : area->subWindowList())
        if (sub != this) corners.emplace_back(sub->x(), sub->y());
    const QRect client = area->viewport()->rect();
    // QRect's right and bottom are the last pixel inside, while the rectangle passed here ends one
    // past it: an area 800 wide from 0 has right() 799 and is passed as 800.
    const std::optional<layout::Rect> place = PlaceNewRecordEditor(
        {wp.left, wp.top, wp.right, wp.bottom}, corners, {client.left(), client.top(), client.right() + 1, client.bottom() + 1});
    // Outside the area: the default cascade position stays.
    if (place) setGeometry(place->left, place->top, place->Width(), place->Height());
    else resize(wp.right - wp.left, wp.bottom - wp.top);
}

RecordEditFrame* MakeRecordEditFrame(CCommandRouter& router, DBRecord& record) {
    return new RecordEditFrame(router, record);
}
