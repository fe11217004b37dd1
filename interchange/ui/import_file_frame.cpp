/*
 * Builds the import window: a tool bar with the transfer controls above the view that holds the
 * text. The bar does no work of its own; a button or a chosen file type sends its control id as a
 * command, which the frame routes to the view's command target first. In the other direction,
 * controls are read and set by id through the bar's m_controls map. InstallImportFileWindows
 * registers the function that creates such a frame for a document.
 */
#include "interchange/ui/import_file_frame.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

#include "framework/ui/application_window.h"
#include "framework/ui/main_frame.h"
#include "framework/ui/qt_text.h"
#include "interchange/ui/import_file_doc.h"
#include "interchange/ui/import_file_view.h"
#include "platform/core/report.h"
#include "resources/commands.h"

namespace {

// The object name is the decimal control id, and the bar's constructor reads it back to know which
// command a click sends, so it must remain a plain number.
QPushButton* MakeButton(const char* text, int id, QWidget* parent) {
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    return button;
}

QComboBox* MakeCombo(int id, bool editable, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::number(id));
    combo->setEditable(editable);
    // Pressing Enter in an editable combo must not add the typed text to the list; the list
    // changes only through SetListItems.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(editable ? 24 : 14);
    return combo;
}

}  // namespace

// ---- the bar ----------------------------------------------------------------------------------

CImportFileBar::CImportFileBar(std::function<void(UINT)> command, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Dialog%1").arg(IDD));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(6);

    auto* typeLabel = new QLabel(QStringLiteral("F&ile Type:"), this);
    m_fileType = MakeCombo(IDC_FILE_TYPE, false, this);
    m_fileType->addItems({QStringLiteral("Delimited"), QStringLiteral("Tagged")});
    typeLabel->setBuddy(m_fileType);

    m_formatLabel = new QLabel(QStringLiteral("File F&ormat:"), this);
    m_configuration = MakeCombo(IDC_CONFIGURATION, true, this);
    m_browseConfiguration = MakeButton("...", IDC_BROWSE_CONFIGURATION, this);
    m_delimited = MakeCombo(IDC_DELIMITED_FORMAT, false, this);
    m_delimited->addItems({QStringLiteral("Comma Delimited"), QStringLiteral("Tab Delimited"), QStringLiteral("Custom")});
    m_modify = MakeButton("Modify", IDC_MODIFY_FORMAT, this);

    auto* databaseLabel = new QLabel(QStringLiteral("T&arget Database:"), this);
    m_database = MakeCombo(IDC_DATABASE, true, this);
    m_browseDatabase = MakeButton("...", IDC_BROWSE_DATABASE, this);
    databaseLabel->setBuddy(m_database);
    m_transfer = MakeButton("Tra&nsfer", IDC_TRANSFER, this);

    for (QPushButton* small : {m_browseConfiguration, m_browseDatabase}) small->setMaximumWidth(32);

    // Two rows: the type and the format (the two format pairs share one
    // place, one of them shown), then the database and Transfer.
    grid->addWidget(typeLabel, 0, 0);
    grid->addWidget(m_fileType, 0, 1);
    grid->addWidget(m_formatLabel, 0, 2);
    grid->addWidget(m_configuration, 0, 3);
    grid->addWidget(m_delimited, 0, 3);
    grid->addWidget(m_browseConfiguration, 0, 4);
    grid->addWidget(m_modify, 0, 4);
    grid->addWidget(databaseLabel, 1, 0);
    grid->addWidget(m_database, 1, 1, 1, 3);
    grid->addWidget(m_browseDatabase, 1, 4);
    grid->addWidget(m_transfer, 1, 5);
    grid->setColumnStretch(3, 1);

    // Lookups by id go through this map, so a control left out of it cannot be read, set or
    // focused through the bar's methods.
    m_controls = {{IDC_FILE_TYPE, m_fileType},        {IDC_CONFIGURATION, m_configuration},
                  {IDC_BROWSE_CONFIGURATION, m_browseConfiguration},
                  {IDC_DELIMITED_FORMAT, m_delimited}, {IDC_MODIFY_FORMAT, m_modify},
                  {IDC_DATABASE, m_database},          {IDC_BROWSE_DATABASE, m_browseDatabase},
                  {IDC_TRANSFER, m_transfer}};

    // activated fires only when the user picks an entry, so setting the file type from code sends
    // no command. The other combos send none at all; their text is read when it is needed.
    connect(m_fileType, &QComboBox::activated, this, [command] { command(IDC_FILE_TYPE); });
    for (QPushButton* button : {m_browseConfiguration, m_modify, m_browseDatabase, m_transfer}) {
        const UINT id = button->objectName().toUInt();
        connect(button, &QPushButton::clicked, this, [command, id] { command(id); });
    }
    ShowControlsOf(1);
}

// File type 0 is Delimited and any other value counts as Tagged. Both pairs occupy the same grid
// cells, so exactly one may be visible. The label's buddy moves along with them, or its shortcut
// would lead to a hidden combo.
void CImportFileBar::ShowControlsOf(int fileType) {
    const bool tagged = fileType != 0;
    m_configuration->setVisible(tagged);
    m_browseConfiguration->setVisible(tagged);
    m_delimited->setVisible(!tagged);
    m_modify->setVisible(!tagged);
    m_formatLabel->setBuddy(tagged ? static_cast<QWidget*>(m_configuration) : m_delimited);
}

// Gives null both for an unknown id and for the id of a button, which lets the text and list
// methods ignore either one.
QComboBox* CImportFileBar::Combo(int id) const {
    auto it = m_controls.find(id);
    return it != m_controls.end() ? qobject_cast<QComboBox*>(it->second) : nullptr;
}

CString CImportFileBar::GetControlText(int id) {
    QComboBox* combo = Combo(id);
    return combo != nullptr ? FromQString(combo->currentText()) : CString();
}

// An editable combo takes any text. A fixed one needs an exact, case-sensitive match; for a text
// not in its list findText returns -1 and the combo ends up with nothing selected.
void CImportFileBar::SetControlText(int id, const CString& text) {
    QComboBox* combo = Combo(id);
    if (combo == nullptr) return;
    if (combo->isEditable()) combo->setEditText(ToQString(text));
    else combo->setCurrentIndex(combo->findText(ToQString(text)));
}

CStringArray CImportFileBar::GetListItems(int id) {
    CStringArray items;
    if (QComboBox* combo = Combo(id))
        for (int i = 0; i < combo->count(); ++i) items.push_back(FromQString(combo->itemText(i)));
    return items;
}

void CImportFileBar::SetListItems(int id, const CStringArray& items) {
    QComboBox* combo = Combo(id);
    if (combo == nullptr) return;
    // Refilling keeps what the edit shows.
    const QString shown = combo->currentText();
    // clear also empties the edit, and the first item added becomes current and fills it. With
    // "abc" typed and a new list of "x" and "y", the edit would show "x" unless the saved text
    // were put back. A fixed combo is left on its first item.
    combo->clear();
    for (const CString& item : items) combo->addItem(ToQString(item));
    if (combo->isEditable()) combo->setEditText(shown);
}

void CImportFileBar::FocusControl(int id) {
    auto it = m_controls.find(id);
    if (it == m_controls.end()) return;
    it->second->setFocus();
    // Only an editable combo has a line edit; its text is selected so that typing replaces it.
    if (QComboBox* combo = Combo(id); combo != nullptr && combo->lineEdit() != nullptr) combo->lineEdit()->selectAll();
}

// ---- the frame --------------------------------------------------------------------------------

CImportFileFrame::CImportFileFrame(CCommandRouter& router, CImportFileDoc& doc, QWidget* parent)
    : SECMDIChildWndX(parent), m_router(router), m_doc(doc) {
    setObjectName(QStringLiteral("ImportFileFrame"));
}

CImportFileFrame::~CImportFileFrame() = default;

// The bar is made before the view because the view is given a pointer to it. The bar and the close
// handler are both set before OnInitialUpdate, so they are in place when the view first runs.
BOOL CImportFileFrame::Create() {
    m_pHolder = new QToolBar(QStringLiteral("Import File"), &Inner());
    m_pHolder->setObjectName(QStringLiteral("Bar%1").arg(CImportFileBar::IDD));
    m_pHolder->setMovable(false);
    m_pHolder->setFloatable(false);
    m_pBar = new CImportFileBar([this](UINT id) { CallGuarded([&] { RouteCommand(id); }); }, m_pHolder);
    m_pHolder->addWidget(m_pBar);
    Inner().addToolBar(Qt::TopToolBarArea, m_pHolder);

    m_pView = new CImportFileView;
    m_pView->SetBar(m_pBar);
    m_pView->SetCloseHandler([this] { CloseWithoutPrompt(); });
    m_doc.AddView(m_pView);
    SetView(m_pView, m_pView, m_pView);
    m_pView->OnInitialUpdate();
    resize(820, 480);
    UpdateTitle();
    return TRUE;
}

UINT CImportFileFrame::GetMenuResource() const { return cmd::IDR_IMPORT_FILE; }

// The view's target goes in ahead of the base class's entries, so it is offered a command first.
// Before Create has made the view, only the base route applies.
void CImportFileFrame::AppendCommandRoute(std::vector<CCmdTarget*>& route) {
    if (m_pView != nullptr) route.push_back(&m_pView->Commands());
    SECMDIChildWndX::AppendCommandRoute(route);
}

// The registered function keeps a reference to app, which must therefore outlive the registration.
// It returns null for a document of another class or when there is no main frame, and in both
// cases no frame has been created yet.
void InstallImportFileWindows(CBibrexWinApp& app) {
    app.Frames().RegisterFrameKind(cmd::IDR_IMPORT_FILE, [&app](CDocTemplate&, CDocument& doc) -> SECMDIChildWndX* {
        auto* import = dynamic_cast<CImportFileDoc*>(&doc);
        CMainFrame* main = app.GetMainFrame();
        if (import == nullptr || main == nullptr) return nullptr;
        auto* frame = new CImportFileFrame(main->Router(), *import);
        // The frame has no Qt parent at this point, so after a failed Create nothing else would
        // delete it.
        if (!frame->Create()) {
            delete frame;
            return nullptr;
        }
        return frame;
    });
}
