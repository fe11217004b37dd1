/*
 * Shows a web page's text above a record form, so that the user can fill the record from the page.
 * On first show the page pane converts the page file and puts title and address into the record,
 * and only then does the base frame load the form from it. A click on a field label copies the
 * pane's selection into that field. The new-record command asks for another address, takes both
 * panes off the old record and opens the next one for the same frame. Both panes are views of one
 * record, so the order in which they leave it matters.
 */
#include "interchange/ui/url_frame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>
#include <fstream>
#include <iterator>

#include "base/option_settings.h"
#include "framework/open_url.h"
#include "framework/ui/application_window.h"
#include "framework/ui/main_frame.h"
#include "framework/ui/qt_text.h"
#include "interchange/html_parser.h"
#include "interchange/ui/web/qt_web_page_source.h"
#include "interchange/url_record.h"
#include "platform/core/app_core.h"
#include "platform/core/report.h"
#include "platform/core/ui_services.h"
#include "records/db_document.h"
#include "records/ui/paige_writer.h"
#include "records/ui/record_edit_window.h"
#include "resources/commands.h"
#include "storage/db/db_record.h"
#include "storage/db/workform.h"
#include "storage/ui/styled_text_exchange.h"

namespace {

// An empty file that opens gives ok true and no bytes, which lets callers tell it from one that
// cannot be opened.
CString ReadFileBytes(const CString& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    return ok ? CString(std::istreambuf_iterator<char>(in), {}) : CString();
}

CStyledString PlainText(const CString& text) {
    CStyledString value;
    value.SetText(text);
    return value;
}

bool IsAuthorField(int field) { return field == 1 || field == 7 || field == 16 || field == 30; }

// An address the prompt may start with: the text passes as a web address.
QString OfferedAddress(const QString& text) {
    // What is offered is the address as the check returns it, not the clipboard's raw text.
    const UrlCheck check = CheckUrlText(FromQString(text.trimmed()));
    return check.kind == UrlKind::Web ? QString::fromStdString(check.url) : QString();
}

// Needs a host as well as the scheme, so "http:" alone fails, as does any ftp address. Outer
// blanks are ignored here, and the caller trims them too.
bool IsHttpAddress(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https");
}

}  // namespace

// ---- the page pane --------------------------------------------------------------------------

CURLTextView::CURLTextView(QWidget* parent) : CPaigeView(parent) {
    setObjectName(QStringLiteral("URLTextView"));
    SetReadOnly(true);
}

// Field 4 wins when the workform has it, then field 9; with neither the answer is 4 again.
int CURLTextView::TitleFieldOf(const DBRecord& record) {
    const CWorkform& workform = GetWorkformList().FindByID(record.GetWorkformID());
    if (workform.HasField(4)) return 4;
    return workform.HasField(9) ? 9 : 4;
}

namespace {

// The page file's bytes; false (after the failed-read message) when it
// cannot be read.
bool ReadPageFile(const CString& path, CString& page) {
    bool ok = false;
    page = ReadFileBytes(path, ok);
    if (!ok) AfxMessageBox(AFX_IDP_FAILED_IO_ERROR_READ);
    return ok;
}

// The pane writes in the editor's font.
void UseEditorFont(CPaigeWriter& writer) {
    writer.page.font = CFontSpec(g_EditFontName.Get().c_str(), 0, g_EditFontSize.Get());
    writer.font = writer.page.font;
}

}  // namespace

void CURLTextView::ReadHTMLFile(const CString& path) {
    CString page;
    if (!ReadPageFile(path, page)) return;
    CPaigeWriter writer(*this);
    UseEditorFont(writer);
    // ConvertHTMLPage also receives m_title, which OnInitialUpdate copies into the record
    // afterwards.
    CString error;
    // The text written before an error stays; the message says where it
    // stopped.
    if (!ConvertHTMLPage(page, writer, m_title, error)) AfxMessageBox(error);
}

// Sets no title: m_title stays empty as OnInitialUpdate left it, and the record's title field
// becomes empty.
void CURLTextView::ReadTextFile(const CString& path) {
    CString page;
    if (!ReadPageFile(path, page)) return;
    CPaigeWriter writer(*this);
    UseEditorFont(writer);
    writer.BeginDocument();
    // Lines in pieces of at most 32766 characters; a line's LF becomes CR.
    constexpr std::size_t kPiece = 32766;
    std::size_t at = 0;
    while (at < page.size()) {
        const std::size_t lf = page.find('\n', at);
        // A piece ends after the next LF, at the end of the text or at the size limit, whichever
        // comes first. A line of 40000 characters with no LF goes out as 32766 and then 7234. Each
        // piece holds at least one character, so the loop ends.
        const std::size_t end = std::min(lf == CString::npos ? page.size() : lf + 1, at + kPiece);
        CString piece = page.substr(at, end - at);
        if (!piece.empty() && piece.back() == '\n') piece.back() = '\r';
        writer.Write(piece.data(), static_cast<int>(piece.size()));
        at = end;
    }
    // Written even for an empty file, so the document has at least one line end.
    writer.Write("\r", 1);
    writer.EndDocument();
}

void CURLTextView::OnInitialUpdate() {
    CPaigeView::OnInitialUpdate();
    auto* record = dynamic_cast<CURLRecord*>(GetDocument());
    if (record == nullptr) return;
    // The same pane is used again for the next record, and a plain text page would otherwise keep
    // the previous page's title.
    m_title.clear();
    if (record->IsHTMLPage()) ReadHTMLFile(record->GetTempPath());
    else ReadTextFile(record->GetTempPath());
    record->SetField(TitleFieldOf(*record), PlainText(m_title));
    record->SetField(38, PlainText(record->GetURL()));
    // The record counts as changed although the user typed nothing, so OnNewRecordFromBrowser goes
    // through SaveModified before leaving it.
    record->SetModifiedFlag(TRUE);
}

// ---- the record pane ------------------------------------------------------------------------

void CURLRecordView::OnFieldLabelClick(int field) {
    auto* form = dynamic_cast<RecordEditWindow*>(GetForm());
    if (form == nullptr) return;
    CStyledTextControl* edit = form->GetEdit(field);
    if (edit == nullptr) return;
    form->FocusField(field);
    // The length is taken before anything is inserted, since it decides below whether a separator
    // is needed.
    const long end = edit->GetTextLength();
    edit->SetSel(end, end);
    // An empty field gets no separator. In an author field holding "A", the click first gives
    // "A//" and then adds the page's selection; field 45 gets "/ " instead.
    if (end > 0 && IsAuthorField(field)) form->InsertStyledText(field, PlainText("//"));
    else if (end > 0 && field == 45) form->InsertStyledText(field, PlainText("/ "));
    if (m_pTextView) {
        long start = 0;
        long stop = 0;
        m_pTextView->GetSel(start, stop);
        // With nothing selected in the page, only the focus, the caret and the separator change.
        if (stop > start) form->InsertStyledText(field, GetControlStyledRange(*m_pTextView, start, stop));
    }
    form->RecalcLayout();
}

// ---- the frame ------------------------------------------------------------------------------

class CURLFrame::Commands : public CCmdTarget {
public:
    explicit Commands(CURLFrame& frame) : m_frame(frame) {}
    BOOL OnCommand(UINT id) override {
        // FALSE leaves the command to the other targets of the route.
        if (id != cmd::ID_URL_NEW_FROM_BROWSER) return FALSE;
        CallGuarded([this] { m_frame.OnNewRecordFromBrowser(); });
        return TRUE;
    }
    BOOL OnUpdateCommand(CCmdUI* pCmdUI) override {
        // Answered here with TRUE to keep the command disabled in this window, whatever a later
        // target would say.
        if (pCmdUI->m_nID == cmd::ID_WINDOW_NEW) {
            pCmdUI->Enable(FALSE);
            return TRUE;
        }
        if (pCmdUI->m_nID == cmd::ID_URL_NEW_FROM_BROWSER) {
            pCmdUI->Enable(TRUE);
            return TRUE;
        }
        return FALSE;
    }

private:
    CURLFrame& m_frame;
};

CURLFrame::CURLFrame(CCommandRouter& router, DBRecord& record, QWidget* parent)
    : RecordEditFrame(router, record, std::make_unique<CURLRecordView>(), parent),
      m_pURLView(static_cast<CURLRecordView*>(&View())),
      m_pCommands(std::make_unique<Commands>(*this)) {
    setObjectName(QStringLiteral("URLFrame"));
    m_pSplitter = new QSplitter(Qt::Vertical);
    m_pSplitter->setObjectName(QStringLiteral("URLSplitter"));
    m_pSplitter->setChildrenCollapsible(false);
    m_pText = new CURLTextView(m_pSplitter);
    m_pSplitter->addWidget(m_pText);
    m_pSplitter->addWidget(&Form());
    // Height gained when the window grows goes to the form; the page pane has no stretch of its
    // own.
    m_pSplitter->setStretchFactor(1, 1);
    SetView(m_pSplitter, &View(), nullptr);
    // The page pane is added by hand here, so the destructor, closeEvent and
    // OnNewRecordFromBrowser also have to remove it by hand.
    record.AddView(m_pText);
    m_pURLView->SetTextView(m_pText);
    Form().labelClicked = [this](int field) { CallGuarded([&] { m_pURLView->OnFieldLabelClick(field); }); };
    auto* browser = new QAction(QStringLiteral("New Record from Browser"), this);
    browser->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9));
    browser->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(browser);
    QObject::connect(browser, &QAction::triggered, this, [this] { RouteCommand(cmd::ID_URL_NEW_FROM_BROWSER); });
}

CURLFrame::~CURLFrame() {
    // The document is null when closeEvent has already detached the pane. Otherwise the record
    // would keep a pointer to a pane that is about to be destroyed.
    if (CDocument* doc = m_pText->GetDocument()) doc->RemoveView(m_pText);
}

std::vector<CView*> CURLFrame::GetURLPanes() { return {m_pText, &View()}; }

void CURLFrame::AppendCommandRoute(std::vector<CCmdTarget*>& route) {
    RecordEditFrame::AppendCommandRoute(route);
    // Goes in just before the last target: a route of A, B, C becomes A, B, commands, C. The base
    // class must have added at least one target, or end() - 1 is not valid.
    route.insert(route.end() - 1, m_pCommands.get());
}

void CURLFrame::InitialUpdatePanes() {
    const int stored = ui::Profile().GetInt(RecordEditFrame::kSection, kPaneHeightKey).value_or(0);
    const int total = std::max(m_pSplitter->height(), 3);
    // A stored height of 0 or 1 counts as none and gives the page a third: 200 of 600. A stored
    // 700 in a window of 600 is cut to 599, which leaves the form one pixel.
    const int pane = stored <= 1 ? total / 3 : std::min(stored, total - 1);
    m_pSplitter->setSizes({pane, total - pane});
    m_pText->OnInitialUpdate();
}

void CURLFrame::showEvent(QShowEvent* event) {
    // The page pane fills the title and URL fields before the form first
    // loads the record.
    const bool first = !m_bPanesShown;
    if (first) {
        // Set before the work, so that a second show event, for instance while a message box is
        // open, does not load the page again.
        m_bPanesShown = true;
        CallGuarded([this] { InitialUpdatePanes(); });
    }
    RecordEditFrame::showEvent(event);
    if (first) m_pURLView->ClearNewRecordMode();
}

void CURLFrame::closeEvent(QCloseEvent* event) {
    // Saved on each close attempt, even one that is then refused; InitialUpdatePanes reads it
    // back.
    ui::Profile().WriteInt(RecordEditFrame::kSection, kPaneHeightKey, m_pText->height());
    // The record closes with its record pane, as in a record editor: the
    // page pane leaves it first (and comes back when the close is refused).
    CDocument* doc = m_pText->GetDocument();
    if (doc != nullptr) doc->RemoveView(m_pText);
    RecordEditFrame::closeEvent(event);
    // The view still being on doc shows that the record was not closed, so the saved pointer can
    // be used again.
    if (doc != nullptr && !event->isAccepted() && View().GetDocument() == doc) doc->AddView(m_pText);
}

void CURLFrame::OnNewRecordFromBrowser() {
    // The address first: Cancel leaves the window and its record as they are.
    CString url;
    if (!GetActiveURL(url)) return;
    CWaitCursor wait;
    auto* record = dynamic_cast<DBRecord*>(View().GetDocument());
    if (record == nullptr) return;
    // When the save does not go through, the command stops while both panes are still attached.
    if (record->IsModified() && !record->SaveModified(FALSE)) return;
    // Fetched now, because the record may be gone after the lines below.
    auto* tmpl = dynamic_cast<DBURLRecordTemplate*>(record->GetDocTemplate());
    // Both panes leave the record (it closes with its last view).
    record->RemoveView(m_pText);
    record->RemoveView(&View());
    // Closed by hand only when no view and no reference holds it; from here on the record must not
    // be used.
    if (!record->HasViews() && record->GetRefCount() == 0) record->OnCloseDocument();
    DBRecord* made = tmpl != nullptr ? tmpl->OpenNewURLRecord(url, this) : nullptr;
    // The panes have already left the old record, so there is nothing to go back to and the window
    // closes.
    if (made == nullptr) {
        CloseWithoutPrompt();
        return;
    }
    m_pText->clear();
    // The page pane comes first, as on first show, because it fills the fields that the form then
    // loads.
    m_pText->OnInitialUpdate();
    m_pURLView->OnInitialUpdate();
    m_pURLView->ClearNewRecordMode();
}

// ---- the address prompt and the installer ----------------------------------------------------

namespace {

// Holds a replacement for running the dialog; while it is empty the dialog runs normally.
std::function<int(QDialog&)>& AddressExec() {
    static std::function<int(QDialog&)> exec;
    return exec;
}

// "Web Page Address": the address of the page to make a record of; OK only
// for an http or https address. Starts with the clipboard's text (else the
// primary selection's) when that is a web address.
bool AskWebPageAddress(CString& url) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("WebPageAddressDialog"));
    dialog.setWindowTitle(QStringLiteral("Web Page Address"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QStringLiteral("&Address of the web page:"), &dialog);
    layout->addWidget(label);
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("WebPageAddress"));
    edit->setMinimumWidth(420);
    layout->addWidget(edit);
    // The label's "&" is its mnemonic (Alt+A) only with a buddy; without one
    // it shows as text.
    label->setBuddy(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    QObject::connect(edit, &QLineEdit::textChanged, ok, [ok](const QString& text) { ok->setEnabled(IsHttpAddress(text)); });
    QClipboard* clipboard = QApplication::clipboard();
    QString offered = OfferedAddress(clipboard->text(QClipboard::Clipboard));
    // Not every platform has a primary selection, so it is asked about first and read only when
    // the clipboard offered nothing.
    if (offered.isEmpty() && clipboard->supportsSelection())
        offered = OfferedAddress(clipboard->text(QClipboard::Selection));
    edit->setText(offered);
    // Set by hand, because setText with an empty text changes nothing and so sends no textChanged;
    // OK would stay enabled.
    ok->setEnabled(IsHttpAddress(offered));
    edit->selectAll();
    const int result = AddressExec() ? AddressExec()(dialog) : dialog.exec();
    // Checked again because an installed replacement can accept the dialog without the OK button.
    // On false, url is left as it was.
    if (result != QDialog::Accepted || !IsHttpAddress(edit->text())) return false;
    url = FromQString(edit->text().trimmed());
    return true;
}

}  // namespace

void SetWebPageAddressExec(std::function<int(QDialog&)> exec) { AddressExec() = std::move(exec); }

void InstallWebPageWindows(CBibrexWinApp& app) {
    app.Frames().RegisterFrameKind(cmd::IDR_URL_RECORD, [&app](CDocTemplate&, CDocument& doc) -> SECMDIChildWndX* {
        auto* record = dynamic_cast<CURLRecord*>(&doc);
        CMainFrame* main = app.GetMainFrame();
        // A null return means no frame is made, for a document of another type or before the main
        // frame exists.
        if (record == nullptr || main == nullptr) return nullptr;
        return new CURLFrame(main->Router(), *record);
    });
    InstallQtWebPageSource();
    SetActiveURLPrompt(AskWebPageAddress);
}
