/*
 * Shows the terms of a database index or of a term list file and passes the chosen term or note to
 * the caller. The source box holds the index names first and the list files after them, and
 * ShowSource uses that boundary to decide how to load the grid's list. The list's notifications
 * and row changes lead to InsertTerm or to UpdateButtons. Both insertions end in Insert, which
 * calls the caller's function and closes the dialog if Ctrl is down. The prompt object at the end
 * runs the dialog modally and returns the source last shown.
 */
#include "records/ui/insert_term_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/file_locations.h"
#include "framework/file_locations_display.h"
#include "framework/term_grid_list_box.h"
#include "framework/ui/grid_list_window.h"
#include "framework/ui/qt_text.h"
#include "framework/ui/string_lists_ui.h"
#include "platform/core/report.h"
#include "platform/core/string_resource.h"
#include "records/db_document.h"
#include "records/record_edit_view.h"
#include "storage/db/db_indexes.h"

namespace {

constexpr const char* kTermListPrefix = "Term List: ";

// The numbers are positions in the source box, so the cases must keep the order of the source
// strings. Position 3, like any number not listed, gives the keywords index. The stores belong to
// the database, not to the dialog.
BTStringKeyStore* IndexOf(DBDocument& doc, int index) {
    DBIndexes& indexes = doc.GetDatabase().GetIndexes();
    switch (index) {
    case 0: return &indexes.GetAuthorsIndex().GetStore();
    case 1: return &indexes.GetJournalIndex().GetStore();
    case 2: return &indexes.GetTitlesIndex().GetStore();
    case 4: return &indexes.GetWorkformIndex().GetStore();
    case 5: return &doc.GetDatabase().GetGroupStore();
    default: return &indexes.GetKeywordsIndex().GetStore();
    }
}

// Only the first lists folder is used to shorten the displayed paths; with no folders the result
// is empty.
CString ListsFolder() {
    const CStringArray folders = GetListSearchPath().GetFolders();
    return folders.empty() ? CString() : folders.front() + "/";
}

}  // namespace

CInsertTermDlg::CInsertTermDlg(DBDocument& doc, const CString& source, InsertFunction insert, QWidget* parent,
                               UINT sourcesId)
    : QDialog(parent), m_doc(doc), m_insert(std::move(insert)), m_pList(std::make_unique<CInsertTermListBox>()) {
    setObjectName(QStringLiteral("Dialog3078"));
    setWindowTitle(QStringLiteral("Insert Term"));
    auto* layout = new QVBoxLayout(this);
    m_pSources = new QComboBox(this);
    m_pSources->setObjectName(QStringLiteral("Control2072"));
    FillComboBoxFromString(*m_pSources, sourcesId);
    // Counted before the list files are added, this marks where the indexes end. With four index
    // sources, positions 0 to 3 are indexes and 4 is the first list file.
    m_nIndexSources = m_pSources->count();
    CStringArray lists;
    GetListSearchPath().FindFiles(lists);
    // The box shows a shortened name, while the full path is kept as item data for ShowSource to
    // open.
    for (const CString& path : lists)
        m_pSources->addItem(ToQString(kTermListPrefix + AbbreviatePath(path, ListsFolder(), ".bjl")),
                            ToQString(path));
    layout->addWidget(m_pSources);
    m_pGrid = new CGridListWindow(this);
    m_pGrid->setObjectName(QStringLiteral("Control2266"));
    m_pGrid->setMinimumSize(420, 260);
    layout->addWidget(m_pGrid, 1);
    auto* buttons = new QHBoxLayout;
    m_pInsert = new QPushButton(QStringLiteral("&Insert Term"), this);
    m_pInsert->setObjectName(QStringLiteral("Control2134"));
    m_pInsert->setDefault(true);
    m_pNote = new QPushButton(QStringLiteral("Insert &Note"), this);
    m_pNote->setObjectName(QStringLiteral("Control2133"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("Control2"));
    buttons->addWidget(m_pInsert);
    buttons->addWidget(m_pNote);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    m_pList->Init(m_pGrid, IndexOf(doc, 0));
    m_pGrid->SetList(m_pList.get());
    // Code 2 asks for an insertion; any other code only means that the buttons may need a new
    // state.
    m_pList->SetParentNotify([this](int code) {
        if (code == 2)
            InsertTerm();
        else
            UpdateButtons();
    });
    m_pGrid->SetRowChangeSink([this]() { UpdateButtons(); });
    // ShowSource sets the current index itself; activated does not fire for that, so it is not
    // called a second time.
    QObject::connect(m_pSources, &QComboBox::activated, this, [this](int index) { ShowSource(index); });
    QObject::connect(m_pInsert, &QPushButton::clicked, this, [this]() { InsertTerm(); });
    QObject::connect(m_pNote, &QPushButton::clicked, this, [this]() { InsertNote(); });
    QObject::connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // A source name that is no longer in the box, such as a list file since removed, starts the
    // dialog at the first source.
    int initial = m_pSources->findText(ToQString(source));
    ShowSource(initial < 0 ? 0 : initial);
}

// The list is a member and is destroyed before the grid, which as a child widget goes in the base
// destructor. Detaching it first keeps the grid from holding a dangling pointer.
CInsertTermDlg::~CInsertTermDlg() { m_pGrid->SetList(nullptr); }

// Two pixels are held back, so a client width of 420 gives a column of 418. Grids with several
// columns keep the widths they have.
void CInsertTermDlg::FitTermColumn() {
    // An index shows one column: it takes the grid's width.
    if (m_pGrid->GetColumnCount() == 1) m_pGrid->SetColumnWidth(0, std::max(m_pGrid->GetClientWidth() - 2, 0));
}

void CInsertTermDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FitTermColumn();
}

void CInsertTermDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FitTermColumn();
}

CString CInsertTermDlg::GetSource() const { return FromQString(m_pSources->currentText()); }

void CInsertTermDlg::ShowSource(int index) {
    m_pSources->setCurrentIndex(index);
    CallGuarded([&]() {
        if (index < m_nIndexSources) {
            m_pList->ShowIndex(IndexOf(m_doc, index));
        } else if (!m_pList->ShowListFile(FromQString(m_pSources->itemData(index).toString()))) {
            // The box moves back together with the grid, so GetSource names the source really
            // shown.
            m_pSources->setCurrentIndex(0);
            m_pList->ShowIndex(IndexOf(m_doc, 0));
        }
    });
    FitTermColumn();
    UpdateButtons();
}

// The term and note are fetched only to learn whether they exist. A note also needs an open list
// document, so Insert Note is disabled while an index is shown.
void CInsertTermDlg::UpdateButtons() {
    CStyledString term;
    m_pInsert->setEnabled(m_pList->GetCurrentTerm(term) != FALSE);
    CStyledString note;
    m_pNote->setEnabled(m_pList->GetListDocument() != nullptr && m_pList->GetSelectedListEntry(note) != FALSE);
}

void CInsertTermDlg::Insert(const CStyledString& text) {
    CallGuarded([&]() { m_insert(text); });
    // The keyboard is asked for its present state after the insertion, so Ctrl counts if it is
    // down at that moment.
    if ((QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0) accept();
}

void CInsertTermDlg::InsertTerm() {
    CStyledString term;
    if (m_pList->GetCurrentTerm(term)) Insert(term);
}

void CInsertTermDlg::InsertNote() {
    CStyledString note;
    if (m_pList->GetListDocument() != nullptr && m_pList->GetSelectedListEntry(note)) Insert(note);
}

namespace {

class InsertTermDialogPrompt : public IInsertTermPrompt {
public:
    // source works both ways: it chooses the first source shown and receives the last one, however
    // the dialog was closed.
    void Run(DBDocument& doc, CString& source, const std::function<void(const CStyledString&)>& insert) override {
        CInsertTermDlg dlg(doc, source, insert, QApplication::activeWindow());
        dlg.exec();
        source = dlg.GetSource();
    }
};

}  // namespace

void InstallInsertTermDialog() {
    // The prompt is static because its address is handed out and has to stay valid after this
    // function returns.
    static InsertTermDialogPrompt prompt;
    SetInsertTermPrompt(&prompt);
}
