/*
 * Builds the pages for the program's options and for a file's properties, and runs the Options
 * sheet over two of them. Each page creates its Qt controls, registers them under numeric ids with
 * AddControl and copies them to or from its public members in DoDataExchange, whose direction flag
 * says which way. RunOptionsSheet fills those members from the global settings, runs the sheet and
 * writes them back when the result is IDOK. The members must therefore be set before the sheet
 * runs and read after it has ended.
 */
#include "framework/ui/options_pages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <QVBoxLayout>
#include <QValidator>

#include "base/option_settings.h"
#include "framework/exchange.h"
#include "framework/ui/default_database_settings.h"
#include "framework/ui/main_frame.h"
#include "platform/core/recent_file_list.h"
#include "platform/core/ui_services.h"
#include "platform/ui/property_sheet.h"

namespace {

constexpr UINT kOptionsCaption = 5184;

// Refuses input that would make the text longer than its limit; text set
// with setText is not validated, so the exchange still sees it whole.
class MaxLengthValidator : public QValidator {
public:
    MaxLengthValidator(int maxChars, QObject* parent) : QValidator(parent), m_max(maxChars) {}
    State validate(QString& input, int&) const override {
        return input.size() <= m_max ? Acceptable : Invalid;
    }

private:
    int m_max;
};

// Copies box to value when the page is stored and value to box when it is loaded. Any nonzero
// value loads as checked, and a checked box is stored as 1.
void ExchangeCheck(CDataExchange& dx, QCheckBox& box, int& value) {
    if (dx.m_bSaveAndValidate)
        value = box.isChecked() ? 1 : 0;
    else
        box.setChecked(value != 0);
}

// Cuts text at each semicolon and drops empty items, so "a;;b;" gives "a" and "b".
CStringArray SplitFolders(const CString& text) {
    CStringArray items;
    std::size_t start = 0;
    // The comparison includes size(): after a trailing semicolon start equals size(), which substr
    // still accepts, giving an empty item that is skipped.
    while (start <= text.size()) {
        const std::size_t end = text.find(';', start);
        const CString item = text.substr(start, end == CString::npos ? CString::npos : end - start);
        if (!item.empty()) items.push_back(item);
        if (end == CString::npos) break;
        start = end + 1;
    }
    return items;
}

}  // namespace

// The edit is the validator's parent and deletes it; setValidator alone does not take ownership.
void LimitTyping(QLineEdit& edit, int maxChars) { edit.setValidator(new MaxLengthValidator(maxChars, &edit)); }

// ---- General ---------------------------------------------------------------------------

CGeneralPage::CGeneralPage()
    : CPropertyPage(IDD, "General"),
      m_splash(new QCheckBox(QStringLiteral("&Show splash screen"))),
      m_reload(new QCheckBox(QStringLiteral("&Reload last file"))),
      m_tooltips(new QCheckBox(QStringLiteral("&Tooltips"))),
      m_statusBar(new QCheckBox(QStringLiteral("Status &Bar"))),
      m_editDefaults(new QPushButton(QStringLiteral("&Edit Defaults"))) {
    const std::pair<int, QWidget*> controls[] = {{IDC_SPLASH, m_splash},
                                                 {IDC_RELOAD, m_reload},
                                                 {IDC_TOOLTIPS, m_tooltips},
                                                 {IDC_STATUS_BAR, m_statusBar},
                                                 {IDC_EDIT_DEFAULTS, m_editDefaults}};
    // The controls have no parent yet; adding them to the layouts below gives them one within the
    // page, which then deletes them.
    for (const auto& [id, control] : controls) {
        control->setObjectName(QString::number(id));
        AddControl(id, *control);
    }
    auto* startup = new QGroupBox(QStringLiteral("Startup Options"));
    auto* startupLayout = new QVBoxLayout(startup);
    startupLayout->addWidget(m_splash);
    startupLayout->addWidget(m_reload);
    auto* show = new QGroupBox(QStringLiteral("Show"));
    auto* showLayout = new QVBoxLayout(show);
    showLayout->addWidget(m_tooltips);
    showLayout->addWidget(m_statusBar);
    auto* defaults = new QGroupBox(QStringLiteral("Default Settings for New Databases"));
    auto* defaultsLayout = new QVBoxLayout(defaults);
    defaultsLayout->addWidget(m_editDefaults, 0, Qt::AlignLeft);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(startup);
    layout->addWidget(show);
    layout->addWidget(defaults);
    layout->addStretch();
    connect(m_editDefaults, &QPushButton::clicked, this, [this] { OnEditDefaults(); });
}

// An id that is none of the first three gets the status bar box, so a wrong id goes unnoticed.
QCheckBox& CGeneralPage::Check(int id) const {
    switch (id) {
    case IDC_SPLASH: return *m_splash;
    case IDC_RELOAD: return *m_reload;
    case IDC_TOOLTIPS: return *m_tooltips;
    default: return *m_statusBar;
    }
}

void CGeneralPage::DoDataExchange(CDataExchange& dx) {
    ExchangeCheck(dx, *m_splash, m_bShowSplash);
    ExchangeCheck(dx, *m_reload, m_bReloadLastFile);
    ExchangeCheck(dx, *m_statusBar, m_bStatusBar);
    ExchangeCheck(dx, *m_tooltips, m_bToolTips);
}

void CGeneralPage::OnEditDefaults() {
    if (TEST_editDefaults) {
        TEST_editDefaults(*this);
        return;
    }
    RunDefaultDatabaseSettings(window());
}

// ---- File Locations ----------------------------------------------------------------------

namespace {
// The three arrays run in parallel: index i is one row of the page, with its edit, its button and
// its label. DoDataExchange lists the members in the same order, so a row that is moved or added
// has to change in all four places and in the member arrays.
constexpr int kLocationEdits[4] = {CFileLocationsPage::IDC_DATABASES, CFileLocationsPage::IDC_WORKFORMS,
                                   CFileLocationsPage::IDC_STYLES, CFileLocationsPage::IDC_LISTS};
constexpr int kLocationButtons[4] = {CFileLocationsPage::IDC_BROWSE_DATABASES, CFileLocationsPage::IDC_BROWSE_WORKFORMS,
                                     CFileLocationsPage::IDC_BROWSE_STYLES, CFileLocationsPage::IDC_BROWSE_LISTS};
constexpr const char* kLocationLabels[4] = {"&Databases:", "&Workforms:", "&Output Styles:", "&Journal and Term Lists:"};
}  // namespace

CFileLocationsPage::CFileLocationsPage() : CPropertyPage(IDD, "File Locations") {
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 4; ++i) {
        m_edits[i] = new QLineEdit(this);
        m_edits[i]->setObjectName(QString::number(kLocationEdits[i]));
        m_edits[i]->setMinimumWidth(320);
        LimitTyping(*m_edits[i], kMaxChars);
        m_buttons[i] = new QPushButton(QStringLiteral("..."), this);
        m_buttons[i]->setObjectName(QString::number(kLocationButtons[i]));
        m_buttons[i]->setFixedWidth(32);
        AddControl(kLocationEdits[i], *m_edits[i]);
        AddControl(kLocationButtons[i], *m_buttons[i]);
        auto* label = new QLabel(QString::fromLatin1(kLocationLabels[i]), this);
        label->setBuddy(m_edits[i]);
        grid->addWidget(label, i, 0);
        grid->addWidget(m_edits[i], i, 1);
        grid->addWidget(m_buttons[i], i, 2);
        // The handler captures a copy of the id, because i is gone by the time the button is
        // clicked.
        const int editId = kLocationEdits[i];
        connect(m_buttons[i], &QPushButton::clicked, this, [this, editId] { OnBrowse(editId); });
    }
    // Row 4 lies below the four filled rows 0 to 3 and takes the spare height, which keeps them
    // together at the top.
    grid->setRowStretch(4, 1);
}

// An unknown id falls back to the first edit, the one for databases.
QLineEdit& CFileLocationsPage::Edit(int id) const {
    for (int i = 0; i < 4; ++i)
        if (kLocationEdits[i] == id) return *m_edits[i];
    return *m_edits[0];
}

QPushButton& CFileLocationsPage::BrowseButton(int buttonId) const {
    for (int i = 0; i < 4; ++i)
        if (kLocationButtons[i] == buttonId) return *m_buttons[i];
    return *m_buttons[0];
}

void CFileLocationsPage::DoDataExchange(CDataExchange& dx) {
    // The order must match kLocationEdits, since the index pairs each member with its edit.
    CString* fields[4] = {&m_strDatabases, &m_strWorkforms, &m_strStyles, &m_strLists};
    for (int i = 0; i < 4; ++i) {
        DDX_Text(dx, kLocationEdits[i], *fields[i]);
        // The check follows the exchange of the same edit directly, the MFC convention that ties a
        // refusal to the control exchanged last.
        DDV_MaxChars(dx, *fields[i], kMaxChars);
    }
}

// Returns text itself when folder is listed, so a caller can tell by comparing that nothing was
// added. Adding "c" to "a;b" gives "a;b;c"; adding "b" to "a;" gives "a;;b", whose empty item
// SplitFolders skips.
CString AddFolderToList(const CString& text, const CString& folder) {
    for (const CString& item : SplitFolders(text))
        if (item == folder) return text;
    return text.empty() ? folder : text + ";" + folder;
}

void CFileLocationsPage::OnBrowse(int editId) {
    // Read from the control and not from the member, which does not hold what was typed since the
    // last exchange.
    const CString text = GetControlText(editId);
    FilePromptRequest request;
    request.chooseFolder = true;
    request.title = kChooseDirectory;
    const CStringArray chosen = ui::FilePrompt().Prompt(request);
    // No answer or an empty path leaves the edit as it was.
    if (chosen.empty() || chosen.front().empty()) return;
    // The edit holds program text; the prompt answers with a path.
    const CString updated = AddFolderToList(text, PathToProfileText(chosen.front()));
    // The length is not checked here; a list that has grown past kMaxChars meets the check in
    // DoDataExchange.
    if (updated != text) SetControlText(editId, updated);
}

// ---- File Properties -----------------------------------------------------------------------

CFilePropertiesGeneralPage::CFilePropertiesGeneralPage()
    : CPropertyPage(IDD, "General"), m_comments(new QPlainTextEdit(this)) {
    auto* name = new QLabel(this);
    // Plain text keeps a name with characters such as "<" from being read as rich text; the folder
    // label below needs the same.
    name->setTextFormat(Qt::PlainText);
    name->setObjectName(QString::number(IDC_FILE_NAME));
    auto* folder = new QLabel(this);
    folder->setTextFormat(Qt::PlainText);
    folder->setWordWrap(true);
    folder->setObjectName(QString::number(IDC_DIRECTORY));
    m_comments->setObjectName(QString::number(IDC_COMMENTS));
    // Tab moves on to the next control instead of entering a tab character into the comments.
    m_comments->setTabChangesFocus(true);
    m_comments->setMinimumSize(300, 80);
    // Typing (or pasting) past the limit keeps the first characters that fit;
    // text the page loads is kept whole (the exchange refuses it on OK).
    connect(m_comments->document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        if (m_bLoading || added <= 0) return;
        // The signal comes after the insertion, so the size already counts the new characters.
        // With 250 characters present, pasting 10 at position 100 makes 260: overflow is 5, and
        // positions 105 to 110, the end of the pasted part, are removed.
        const int overflow = static_cast<int>(m_comments->toPlainText().size()) - kMaxComments;
        if (overflow <= 0) return;
        QTextCursor cursor(m_comments->document());
        // The smaller of overflow and added confines the cut to the new characters. If 300
        // characters were loaded and one is typed, overflow is 46 but just the typed one goes.
        cursor.setPosition(position + added - std::min(overflow, added));
        cursor.setPosition(position + added, QTextCursor::KeepAnchor);
        // The removal raises contentsChange again; that nested call finds no overflow or no added
        // characters and returns.
        cursor.removeSelectedText();
    });
    AddControl(IDC_FILE_NAME, *name);
    AddControl(IDC_DIRECTORY, *folder);
    AddControl(IDC_COMMENTS, *m_comments);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("File Name:"), this), 0, 0);
    grid->addWidget(name, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Directory:"), this), 1, 0);
    grid->addWidget(folder, 1, 1);
    auto* commentsLabel = new QLabel(QStringLiteral("&Comments:"), this);
    commentsLabel->setBuddy(m_comments);
    grid->addWidget(commentsLabel, 2, 0, Qt::AlignTop);
    grid->addWidget(m_comments, 2, 1);
}

BOOL CFilePropertiesGeneralPage::OnInitDialog() {
    const BOOL result = CPropertyPage::OnInitDialog();
    // The flag is read once, here, so it must be set before the page is initialised.
    if (m_bReadOnly) m_comments->setReadOnly(true);
    return result;
}

void CFilePropertiesGeneralPage::DoDataExchange(CDataExchange& dx) {
    // Set while the comments are loaded into the edit, so the contentsChange handler does not
    // shorten them. It is cleared right after the exchange, because from then on changes come from
    // the user.
    m_bLoading = !dx.m_bSaveAndValidate;
    DDX_Text(dx, IDC_COMMENTS, m_strComments);
    m_bLoading = false;
    DDV_MaxChars(dx, m_strComments, kMaxComments);
    DDX_Text(dx, IDC_DIRECTORY, m_strDirectory);
    DDX_Text(dx, IDC_FILE_NAME, m_strFileName);
}

// ---- The Options sheet ---------------------------------------------------------------------

int RunOptionsSheet(CMainFrame* mainFrame,
                    const std::function<int(CPropertySheet&, CGeneralPage&, CFileLocationsPage&)>& drive) {
    // QMainWindow::statusBar() would create a bar if there were none, while findChild just looks.
    // Searching direct children alone leaves out status bars of nested windows.
    QStatusBar* statusBar = mainFrame != nullptr ? mainFrame->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    // isHidden() tells whether the bar itself was hidden; isVisible() would also be false while
    // the main window is not shown.
    const int statusShown = statusBar != nullptr && !statusBar->isHidden() ? 1 : 0;
    CGeneralPage general;
    general.m_bShowSplash = g_ShowSplashScreen.Get();
    general.m_bReloadLastFile = g_ReloadLastFile.Get();
    general.m_bStatusBar = statusShown;
    general.m_bToolTips = g_ShowToolTips.Get();
    CFileLocationsPage locations;
    locations.m_strDatabases = g_DatabaseFilePath.Get();
    locations.m_strWorkforms = g_WorkformFilePath.Get();
    locations.m_strStyles = g_OutputStyleFilePath.Get();
    locations.m_strLists = g_ListsFilePath.Get();
    // Declared after the pages, so it is destroyed before the two objects whose addresses it is
    // given.
    CPropertySheet sheet(kOptionsCaption, mainFrame);
    sheet.ShowApplyButton(false);
    sheet.AddPage(&general);
    sheet.AddPage(&locations);
    const int result = drive ? sheet.DoModalOr([&](CPropertySheet& s) { return drive(s, general, locations); })
                             : sheet.DoModal();
    // Any result but IDOK leaves the settings and the status bar untouched, as the edits reached
    // the page members at most.
    if (result != IDOK) return result;
    // Both sides are 0 or 1, so they can be compared directly. The box acts on the window alone;
    // no setting is written for it here.
    if (statusBar != nullptr && general.m_bStatusBar != statusShown) statusBar->setVisible(general.m_bStatusBar != 0);
    g_ShowSplashScreen.Set(general.m_bShowSplash);
    g_ReloadLastFile.Set(general.m_bReloadLastFile);
    g_ShowToolTips.Set(general.m_bToolTips);
    g_DatabaseFilePath.Set(locations.m_strDatabases);
    g_WorkformFilePath.Set(locations.m_strWorkforms);
    g_OutputStyleFilePath.Set(locations.m_strStyles);
    g_ListsFilePath.Set(locations.m_strLists);
    return result;
}
