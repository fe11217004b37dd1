/*
 * Runs the import window's text and keeps the bar, the stored settings and the document in step
 * with it. Commands arrive at CImportFileCommands, which passes them to the view's handlers. The
 * handlers work on one shared m_settings, and ExchangeBar copies it to or from the bar. A transfer
 * first reads the bar into m_settings, then takes a copy of it as the request, with either the
 * document's own file or a temporary one holding the edited text. The bar is attached after
 * construction through SetBar, so the methods that use it allow for its absence.
 */
#include "interchange/ui/import_file_view.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <cstdlib>
#include <optional>

#include "framework/file_locations.h"
#include "framework/file_locations_dialog.h"
#include "framework/file_locations_display.h"
#include "framework/file_locations_recent.h"
#include "framework/ui/qt_text.h"
#include "interchange/ui/delimited_format_pages.h"
#include "interchange/ui/import_file_doc.h"
#include "interchange/ui/import_file_frame.h"
#include "interchange/ui/import_file_transfer.h"
#include "platform/core/app_core.h"
#include "platform/core/data_exchange.h"
#include "platform/core/file.h"
#include "platform/core/report.h"
#include "platform/core/temp_file.h"
#include "platform/ui/property_sheet.h"
#include "records/ui/text_style_commands.h"
#include "resources/commands.h"

namespace {

constexpr UINT kFormatSheetCaption = 5166;  // "Import Delimited Records"
constexpr int kNoWrapPageWidth = 32767;

// One runner shared by all import views. While it is empty, OnModifyFormat shows the sheet with
// DoModal.
SheetExec& FormatSheetExec() {
    static SheetExec exec;
    return exec;
}

// True while the focus is in the Text toolbar's face or size box.
bool FocusInFontBoxes() {
    // With no focus widget the cast gives null, so the answer is false.
    const QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<const QComboBox*>(focus) == nullptr) return false;
    const QString name = focus->objectName();
    return name == QStringLiteral("Control%1").arg(cmd::ID_TEXT_FONT) ||
           name == QStringLiteral("Control%1").arg(cmd::ID_TEXT_FONT_SIZE);
}

// The leading decimal digits of text as a number (0 when there are none).
int LeadingNumber(const std::string& text) { return std::atoi(text.c_str()); }

}  // namespace

// ---- the view's commands ------------------------------------------------------------------------

// The map names the commands the view takes (the router asks it); the
// overrides below run the view's handlers.
BEGIN_MESSAGE_MAP(CImportFileCommands, CCmdTarget)
    ON_COMMAND(CImportFileBar::IDC_FILE_TYPE, &CImportFileCommands::Dispatched)
    ON_COMMAND(CImportFileBar::IDC_BROWSE_CONFIGURATION, &CImportFileCommands::Dispatched)
    ON_COMMAND(CImportFileBar::IDC_BROWSE_DATABASE, &CImportFileCommands::Dispatched)
    ON_COMMAND(CImportFileBar::IDC_MODIFY_FORMAT, &CImportFileCommands::Dispatched)
    ON_COMMAND(cmd::ID_IMPORT_TRANSFER, &CImportFileCommands::Dispatched)
    ON_COMMAND(cmd::ID_TEXT_FONT, &CImportFileCommands::Dispatched)
    ON_COMMAND(cmd::ID_TEXT_FONT_SIZE, &CImportFileCommands::Dispatched)
    ON_COMMAND(cmd::ID_TEXT_SHOW_INVISIBLES, &CImportFileCommands::Dispatched)
    ON_UPDATE_COMMAND_UI(cmd::ID_WINDOW_NEW, &CImportFileCommands::UpdateDispatched)
END_MESSAGE_MAP()

BOOL CImportFileCommands::OnCommand(UINT id) {
    // Each case has an entry in the map above. A new command needs both: the map makes the router
    // offer it, and this switch does the work.
    switch (id) {
        case CImportFileBar::IDC_FILE_TYPE: m_view.OnFileType(); return TRUE;
        case CImportFileBar::IDC_BROWSE_CONFIGURATION: m_view.OnChooseConfiguration(); return TRUE;
        case CImportFileBar::IDC_BROWSE_DATABASE: m_view.OnChooseDatabase(); return TRUE;
        case CImportFileBar::IDC_MODIFY_FORMAT: m_view.OnModifyFormat(); return TRUE;
        case cmd::ID_IMPORT_TRANSFER: m_view.OnTransfer(); return TRUE;
        case cmd::ID_TEXT_FONT: m_view.OnFontBox(); return TRUE;
        case cmd::ID_TEXT_FONT_SIZE: m_view.OnSizeBox(); return TRUE;
        case cmd::ID_TEXT_SHOW_INVISIBLES: m_view.OnShowInvisibles(); return TRUE;
        default: return FALSE;
    }
}

BOOL CImportFileCommands::OnUpdateCommand(CCmdUI* pCmdUI) {
    // New Window has an update entry in the map but no command entry, because the view only
    // disables it and never runs it.
    switch (pCmdUI->m_nID) {
        case cmd::ID_IMPORT_TRANSFER: m_view.OnUpdateTransfer(pCmdUI); return TRUE;
        case cmd::ID_TEXT_FONT: m_view.OnUpdateFontBox(pCmdUI); return TRUE;
        case cmd::ID_TEXT_FONT_SIZE: m_view.OnUpdateSizeBox(pCmdUI); return TRUE;
        case cmd::ID_TEXT_SHOW_INVISIBLES: m_view.OnUpdateShowInvisibles(pCmdUI); return TRUE;
        case cmd::ID_WINDOW_NEW: m_view.OnUpdateNewWindow(pCmdUI); return TRUE;
        default: return CCmdTarget::OnUpdateCommand(pCmdUI);
    }
}

// The settings are loaded before the body uses them for the font and the invisibles. m_commands
// only stores the reference to the view, so it can be given *this before the view is fully built.
CImportFileView::CImportFileView(QWidget* parent)
    : CPaigeView(parent), m_settings(CImportFileSettings::Load()), m_commands(*this) {
    setObjectName(QStringLiteral("ImportFileView"));
    SetDefaultFont(m_settings.fontName, m_settings.fontSize);
    SetPageArea(kNoWrapPageWidth);
    ShowInvisibles(m_settings.showInvisibles);
    // Every change of the text marks the document changed (loading sends
    // none).
    connect(this, &CStyledTextControl::ChangeDone, this, [this] {
        if (CDocument* doc = GetDocument()) doc->SetModifiedFlag(TRUE);
    });
    // This follows every text change, so the button goes off again when the user deletes the last
    // character.
    connect(this, &QTextEdit::textChanged, this, [this] { UpdateTransferButton(); });
}

// Text changes made before the bar was attached could not reach its button, so the state is
// brought up to date here.
void CImportFileView::SetBar(CImportFileBar* bar) {
    m_pBar = bar;
    UpdateTransferButton();
}

void CImportFileView::UpdateTransferButton() {
    if (m_pBar != nullptr) m_pBar->TransferButton().setEnabled(GetTextLength() > 0);
}

// The document is told to drop this view, so that it keeps no pointer to a destroyed one.
CImportFileView::~CImportFileView() {
    if (CDocument* doc = GetDocument()) doc->RemoveView(this);
}

void CImportFileView::SetFormatSheetExec(SheetExec exec) { FormatSheetExec() = std::move(exec); }

void CImportFileView::CloseFrame() {
    if (m_closeFrame) m_closeFrame();
}

CImportFileDoc* CImportFileView::GetImportDoc() const { return dynamic_cast<CImportFileDoc*>(GetDocument()); }

void CImportFileView::LoadText(const CString& text) {
    CWaitCursor wait;
    {
        LoadScope scope(*this);
        // Emptied inside the load's edit step, the document takes the new
        // text as a whole new document, which Qt lays out lazily, a page at
        // a time (a change to an existing one is laid out at once: tens of
        // seconds for a file of 60 MB).
        document()->clear();
        // The caret waits at the start, before a stand-in character that
        // the text follows and that goes again, so it never moves: moving a
        // caret (or a selection) that the text had pushed to its end would
        // have the whole text laid out to repaint where it was.
        QTextCursor cursor(document());
        cursor.insertText(QStringLiteral(" "), DefaultFormat());
        setTextCursor(QTextCursor(document()));
        cursor.insertText(ToDocumentText(text), DefaultFormat());
        QTextCursor standIn(document());
        standIn.setPosition(1, QTextCursor::KeepAnchor);
        standIn.removeSelectedText();
    }
    UpdateTransferButton();
}

// ---- the bar ----------------------------------------------------------------------------------

void CImportFileView::FillRecentLists() {
    if (m_pBar == nullptr) return;
    m_pBar->SetListItems(CImportFileBar::IDC_CONFIGURATION,
                         AbbreviatedRecentEntries(GetRecentConfigurations().GetEntries(), GetDefaultConfigFolder(),
                                                  ".cfg"));
    m_pBar->SetListItems(CImportFileBar::IDC_DATABASE,
                         AbbreviatedRecentEntries(GetRecentDatabases().GetEntries(), GetDefaultDatabaseFolder(),
                                                  ".bdt"));
}

void CImportFileView::OnInitialUpdate() {
    CPaigeView::OnInitialUpdate();
    // The fallbacks are chosen before ShowBarValues, which copies the settings to the bar. The
    // empty test on the list also guards the access to entry 0.
    if (m_settings.configuration.empty() && !GetRecentConfigurations().GetEntries().empty())
        m_settings.configuration = GetRecentConfigurations()[0];
    if (m_settings.database.empty() && !GetRecentDatabases().GetEntries().empty())
        m_settings.database = GetRecentDatabases()[0];
    FillRecentLists();
    ShowBarValues();
}

void CImportFileView::ShowBarValues() {
    if (m_pBar == nullptr) return;
    UpdateBarData(FALSE);
    m_pBar->ShowControlsOf(m_settings.fileType);
}

// One routine serves both directions, so reading and showing cannot get out of step. The caller
// must make sure that m_pBar is set.
void CImportFileView::ExchangeBar(CDataExchange& dx) {
    QComboBox& type = m_pBar->FileTypeCombo();
    QComboBox& format = m_pBar->DelimitedCombo();
    if (dx.m_bSaveAndValidate) {
        // The type is read first because the configuration check below depends on it. Any index
        // other than Delimited counts as Tagged, including -1 for no selection.
        m_settings.fileType = type.currentIndex() == kImportTypeDelimited ? kImportTypeDelimited : kImportTypeTagged;
        // A combo without a selection gives -1, which the clamp turns into 0, the first format.
        m_settings.delimitedFormatType = std::clamp(format.currentIndex(), 0, int(kDelimitedCustom));
    } else {
        type.setCurrentIndex(m_settings.fileType);
        format.setCurrentIndex(m_settings.delimitedFormatType);
    }
    DDX_ConfigurationFileName(dx, CImportFileBar::IDC_CONFIGURATION, m_settings.configuration);
    // Only a Tagged import uses the configuration file, so a Delimited one goes ahead even when
    // the entry names a missing file.
    if (dx.m_bSaveAndValidate && m_settings.fileType == kImportTypeTagged)
        DDV_ConfigurationFileExists(dx, m_settings.configuration);
    DDX_DatabaseFileName(dx, CImportFileBar::IDC_DATABASE, m_settings.database);
}

BOOL CImportFileView::UpdateBarData(BOOL bSave) {
    if (m_pBar == nullptr) return FALSE;
    // A failed exchange returns before SaveBar, so nothing is stored. Members that ExchangeBar had
    // already assigned, such as the file type, keep their new values in memory.
    if (!RunDataExchange(*m_pBar, bSave != FALSE, [this](CDataExchange& dx) { ExchangeBar(dx); })) return FALSE;
    if (bSave) m_settings.SaveBar();
    return TRUE;
}

void CImportFileView::OnFileType() {
    if (m_pBar == nullptr) return;
    // The type is kept in memory only; it is stored when UpdateBarData next saves the bar. The
    // path entries are not read here, so a half-typed path causes no warning.
    m_settings.fileType =
        m_pBar->FileTypeCombo().currentIndex() == kImportTypeDelimited ? kImportTypeDelimited : kImportTypeTagged;
    m_pBar->ShowControlsOf(m_settings.fileType);
}

void CImportFileView::ChoosePath(const PathChoice& choice) {
    if (m_pBar == nullptr) return;
    // The combo's entry as the exchange reads it (no check), the picker's start.
    CString current;
    // The entry is read into a local, not into choice.member, so cancelling the picker leaves the
    // setting unchanged.
    RunDataExchange(*m_pBar, true, [&](CDataExchange& dx) { choice.exchange(dx, choice.id, current); });
    CString chosen;
    if (!choice.pick(current.empty() ? choice.defaultFolder : current, chosen)) return;
    choice.recent.Add(chosen);
    choice.recent.WriteList();
    // member is a reference into m_settings, so this assignment changes the view's setting
    // although choice is const.
    choice.member = chosen;
    // The list is refilled after the new path was added, and the exchange below then shows that
    // path in its combo.
    FillRecentLists();
    RunDataExchange(*m_pBar, false, [&](CDataExchange& dx) { choice.exchange(dx, choice.id, choice.member); });
}

void CImportFileView::OnChooseConfiguration() {
    ChoosePath({CImportFileBar::IDC_CONFIGURATION, &DDX_ConfigurationFileName, m_settings.configuration,
                GetRecentConfigurations(), GetDefaultConfigFolder(),
                [](const CString& start, CString& chosen) { return ChooseConfigurationFile(start, chosen); }});
}

void CImportFileView::OnChooseDatabase() {
    ChoosePath({CImportFileBar::IDC_DATABASE, &DDX_DatabaseFileName, m_settings.database, GetRecentDatabases(),
                GetDefaultDatabaseFolder(),
                [](const CString& start, CString& chosen) { return ChooseDatabaseFile(start, chosen, TRUE); }});
}

void CImportFileView::OnModifyFormat() {
    // The combo's current choice is taken over first, because choosing a format there runs no
    // handler in this view and m_settings may lag behind it.
    if (m_pBar != nullptr)
        m_settings.delimitedFormatType = std::clamp(m_pBar->DelimitedCombo().currentIndex(), 0, int(kDelimitedCustom));
    CDelimitedFormatPage page(CDelimitedFormatPage::IDD_IMPORT);
    page.m_nFormatType = m_settings.delimitedFormatType;
    page.m_customFormat = LoadCustomImportFormat();
    // The custom format is put into the page before this call, since FormatOfChoice is asked for
    // the format that belongs to the chosen type.
    page.LoadFromFormat(page.FormatOfChoice(page.m_nFormatType));
    CPropertySheet sheet(kFormatSheetCaption, this);
    sheet.ShowApplyButton(false);
    sheet.AddPage(&page);
    const int result = FormatSheetExec() ? sheet.DoModalOr(FormatSheetExec()) : sheet.DoModal();
    // Leaving the sheet without OK discards the page's edits: neither the custom format nor the
    // combo is touched.
    if (result != IDOK) return;
    m_settings.delimitedFormatType = std::clamp(page.m_nFormatType, 0, int(kDelimitedCustom));
    // Only the custom format is written here. The chosen type is stored later, with the other bar
    // values.
    SaveCustomImportFormat(page.m_customFormat);
    if (m_pBar != nullptr) m_pBar->DelimitedCombo().setCurrentIndex(m_settings.delimitedFormatType);
}

// ---- Transfer ---------------------------------------------------------------------------------

void CImportFileView::OnTransfer() {
    CImportFileDoc* doc = GetImportDoc();
    // Reading the bar also stores its values, so they are kept even if the transfer then fails.
    if (doc == nullptr || !UpdateBarData(TRUE)) return;
    try {
        // The request holds its own copy of the settings, taken after the bar was read. Its title
        // stays the document's even when textPath is switched to the temporary file below.
        CImportTransferRequest request{m_settings, doc->GetPathName(), doc->GetFileTitle()};
        // Changed text goes through a private temporary file that goes with
        // this scope, whichever way it is left.
        std::optional<CTempFile> temp;
        // An unchanged document with a path is imported straight from its own file. The temporary
        // file is declared outside this block because it must last until the transfer returns.
        if (doc->IsModified() || doc->GetPathName().empty()) {
            temp.emplace("bx");
            CFile file(temp->GetPath(), CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive);
            const CString bytes = doc->GetFileBytes();
            file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
            // The file was opened for exclusive use, so it must be closed before the transfer
            // opens it by path.
            file.Close();
            request.textPath = temp->GetPath();
        }
        if (m_settings.fileType == kImportTypeDelimited) TransferDelimitedFile(request);
        else TransferTaggedFile(request);
    } catch (...) {
        // Leaving the try block has already destroyed temp, so the temporary file is gone before
        // the message appears.
        ReportCurrentException();
    }
}

// Uses the same test as UpdateTransferButton, so the menu command and the bar's button agree.
void CImportFileView::OnUpdateTransfer(CCmdUI* pCmdUI) { pCmdUI->Enable(GetTextLength() > 0 ? TRUE : FALSE); }

// ---- Fonts and invisibles -----------------------------------------------------------------------

void CImportFileView::OnFontBox() {
    const CString face = FromQString(ToolbarBoxText(*this, cmd::ID_TEXT_FONT));
    // An unusable name changes neither the text nor the stored font, but the focus still returns
    // to the text.
    if (IsUsableImportFontName(face)) {
        // The look of the text, not the file's content: no change to save.
        {
            LoadScope scope(*this);
            SetRangeFace(0, GetTextLength(), face);
        }
        // The loop over existing text is not enough: the default format also applies to text
        // loaded later and to an empty document.
        SetDefaultFont(face, m_settings.fontSize);
        viewport()->update();
        m_settings.fontName = face;
        m_settings.SaveFontName();
    }
    // Moving the focus out of the box lets OnUpdateFontBox write to it again, so a rejected name
    // is replaced by the face at the caret.
    setFocus();
}

void CImportFileView::OnSizeBox() {
    // Only leading digits count: "12pt" gives 12 and "10.5" gives 10, while "abc" gives 0, which
    // is outside the usable range of 1 to 255 and is ignored.
    const int points = LeadingNumber(FromQString(ToolbarBoxText(*this, cmd::ID_TEXT_FONT_SIZE).trimmed()));
    if (IsUsableImportFontSize(points)) {
        {
            // As with the face, the load scope keeps this change of look from marking the document
            // as modified.
            LoadScope scope(*this);
            SetRangePointSize(0, GetTextLength(), points);
        }
        SetDefaultFont(m_settings.fontName, points);
        viewport()->update();
        m_settings.fontSize = points;
        m_settings.SaveFontSize();
    }
    setFocus();
}

QTextCharFormat CImportFileView::CaretFormat() const {
    // This works on a copy of the cursor, so clearing the selection does not disturb the user's
    // own. An empty text has no character to ask, so the default format answers for it.
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    return GetTextLength() > 0 ? cursor.charFormat() : DefaultFormat();
}

void CImportFileView::OnUpdateFontBox(CCmdUI* pCmdUI) {
    // While either box has the focus, nothing is written, so an update cannot overwrite what the
    // user is typing.
    if (FocusInFontBoxes()) return;
    pCmdUI->Enable(TRUE);
    pCmdUI->SetText(FaceOf(CaretFormat()));
}

void CImportFileView::OnUpdateSizeBox(CCmdUI* pCmdUI) {
    if (FocusInFontBoxes()) return;
    pCmdUI->Enable(TRUE);
    const int points = PointSizeOf(CaretFormat());
    // When the format yields no positive size, the box is left blank instead of showing 0.
    pCmdUI->SetText(points > 0 ? std::to_string(points) : CString());
}

void CImportFileView::OnShowInvisibles() {
    m_settings.showInvisibles = !m_settings.showInvisibles;
    // The new state is stored at once, so the next import view loads it; views already open keep
    // their own copy.
    m_settings.SaveShowInvisibles();
    ShowInvisibles(m_settings.showInvisibles);
}

void CImportFileView::OnUpdateShowInvisibles(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_settings.showInvisibles ? 1 : 0); }

void CImportFileView::OnUpdateNewWindow(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
