#pragma once
// CImportFileView: the import window's text (a styled-text view without
// line wrapping, in "Default Font Name" / "Default Font Size", invisibles by
// "Show Invisibles") and the owner of its bar's settings (CImportFileBar,
// import_file_frame.h; import_file_settings.h).
//
// Commands:
//   2320   the file type chosen: kept, and the bar shows the tagged format's
//          combo and "..." (Tagged) or the delimited format's combo and
//          "Modify" (Delimited)
//   2318   choose a configuration file (starting at the current entry, else
//          the default configuration folder); chosen: first in "Recent
//          Configurations", the combo refilled and showing it
//   2319   the same for the target database ("Recent Databases")
//   2322   sheet 5166 "Import Delimited Records" (no Apply) with the import
//          format page; OK keeps its choice and writes the custom format
//   33235  Transfer (below); enabled while there is text
//   1032, 33240  the Text toolbar's face or size (1..255) to the whole text,
//          stored as the default; while neither box has the focus they show
//          the face and size at the insertion point
//   33114  Show Invisibles toggled and stored; checked while on
//   57648  New Window: always disabled
// The Edit commands (Paste through the styled clipboard) are CPaigeView's.
//
// Transfer: the bar is read with validation (a Tagged transfer needs its
// configuration file to exist: the framework's warning names it and nothing
// starts); a document with changes (or without a file) is written to a new
// private temporary file, removed again on every way out; then the transfer
// of import_file_transfer.h runs. Exceptions are reported with their text.

#include <functional>

#include "interchange/import_file_settings.h"
#include "records/ui/database_sheets.h"
#include "records/ui/paige_view.h"

class CImportFileBar;
class CImportFileDoc;
class CDataExchange;
class CRecentFileList;

class CImportFileView;

// The view's own commands (above) as a command target of their own: the
// view's first base is the text control, so its member functions cannot
// stand in a command map. The frame routes them before the view's Edit
// commands.
class CImportFileCommands : public CCmdTarget {
    DECLARE_MESSAGE_MAP()

public:
    explicit CImportFileCommands(CImportFileView& view) : m_view(view) {}
    // The view's handler of the command.
    BOOL OnCommand(UINT id) override;
    BOOL OnUpdateCommand(CCmdUI* pCmdUI) override;

private:
    // What the map's entries name; OnCommand and OnUpdateCommand run them.
    void Dispatched() {}
    void UpdateDispatched(CCmdUI*) {}

    CImportFileView& m_view;
};

class CImportFileView : public CPaigeView {
public:
    explicit CImportFileView(QWidget* parent = nullptr);
    ~CImportFileView() override;

    void SetBar(CImportFileBar* bar);
    CImportFileBar* GetBar() const { return m_pBar; }
    void SetCloseHandler(std::function<void()> handler) { m_closeFrame = std::move(handler); }
    void CloseFrame() override;

    CImportFileDoc* GetImportDoc() const;
    CImportFileSettings& Settings() { return m_settings; }
    CImportFileCommands& Commands() { return m_commands; }

    // Fills the bar: the recent lists, an empty configuration or database
    // taking the first recent entry, the values, the controls of the type.
    void OnInitialUpdate() override;
    // The file's text, with the insertion point at the start (wait cursor).
    void LoadText(const CString& text);

    // The bar's data exchange; saving validates and writes the four values.
    BOOL UpdateBarData(BOOL bSave);

    void OnFileType();
    void OnChooseConfiguration();
    void OnChooseDatabase();
    void OnModifyFormat();
    void OnTransfer();
    void OnFontBox();
    void OnSizeBox();
    void OnShowInvisibles();
    void OnUpdateTransfer(CCmdUI* pCmdUI);
    void OnUpdateFontBox(CCmdUI* pCmdUI);
    void OnUpdateSizeBox(CCmdUI* pCmdUI);
    void OnUpdateShowInvisibles(CCmdUI* pCmdUI);
    void OnUpdateNewWindow(CCmdUI* pCmdUI);

    // Sheet 5166 runs through exec when one is set (tests).
    static void SetFormatSheetExec(SheetExec exec);

private:
    // A browse button: the picker from the combo's entry (else the default
    // folder); the chosen path first in the recent list, the combos
    // refilled, the combo showing it.
    struct PathChoice {
        int id;
        void (*exchange)(CDataExchange&, int, CString&);
        CString& member;
        CRecentFileList& recent;
        CString defaultFolder;
        std::function<BOOL(const CString& start, CString& chosen)> pick;
    };
    void ChoosePath(const PathChoice& choice);
    void ExchangeBar(CDataExchange& dx);
    // The bar's Transfer button is enabled while there is text.
    void UpdateTransferButton();
    void FillRecentLists();
    void ShowBarValues();
    // The face and size at the insertion point.
    QTextCharFormat CaretFormat() const;

    CImportFileSettings m_settings;
    CImportFileBar* m_pBar = nullptr;
    std::function<void()> m_closeFrame;
    CImportFileCommands m_commands;
};
