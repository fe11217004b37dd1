#pragma once
// CImportFileFrame: the import window, a document window (framework/ui/
// mdi_child_frame.h) with bar 3159 docked at the top over the text of its
// CImportFileView (import_file_view.h). Menu 6 adds Transfer and Show
// Invisibles to the main window's menus while the window is active.
//
// CImportFileBar (dialog 3159):
//   "F&ile Type:"        combo 2320 ("Delimited", "Tagged")
//   "File F&ormat:"      editable combo 2315 (configuration files) with "..." 2318,
//                        in the same place combo 2321 ("Comma Delimited",
//                        "Tab Delimited", "Custom") with "Modify" 2322
//   "T&arget Database:"  editable combo 2316 with "..." 2319
//   "Tra&nsfer"          button 33235
// Each label has its control as buddy (the "File Format" label the combo
// shown), so the mnemonics reach them. The bar's controls send their
// commands through the frame's route (the view first); they are found by
// their ids as object names, and the data exchange reads them by id.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

#include "framework/ui/mdi_child_frame.h"
#include "interchange/ui/import_file_view.h"
#include "platform/core/data_exchange.h"

class CBibrexWinApp;
class CImportFileDoc;
class QComboBox;
class QLabel;
class QPushButton;

class CImportFileBar : public QWidget, public IExchangeControls {
public:
    enum : int {
        IDD = 3159,
        IDC_FILE_TYPE = 2320,
        IDC_CONFIGURATION = 2315,
        IDC_BROWSE_CONFIGURATION = 2318,
        IDC_DELIMITED_FORMAT = 2321,
        IDC_MODIFY_FORMAT = 2322,
        IDC_DATABASE = 2316,
        IDC_BROWSE_DATABASE = 2319,
        IDC_TRANSFER = 33235,
    };

    // command: what a control sends (its id).
    CImportFileBar(std::function<void(UINT)> command, QWidget* parent = nullptr);

    // The format controls of a file type (0 Delimited, 1 Tagged).
    void ShowControlsOf(int fileType);

    QComboBox& FileTypeCombo() { return *m_fileType; }
    QComboBox& ConfigurationCombo() { return *m_configuration; }
    QComboBox& DelimitedCombo() { return *m_delimited; }
    QComboBox& DatabaseCombo() { return *m_database; }
    QPushButton& BrowseConfigurationButton() { return *m_browseConfiguration; }
    QPushButton& ModifyButton() { return *m_modify; }
    QPushButton& BrowseDatabaseButton() { return *m_browseDatabase; }
    QPushButton& TransferButton() { return *m_transfer; }
    QLabel& FormatLabel() { return *m_formatLabel; }

    CString GetControlText(int id) override;
    void SetControlText(int id, const CString& text) override;
    CStringArray GetListItems(int id) override;
    void SetListItems(int id, const CStringArray& items) override;
    void FocusControl(int id) override;

private:
    QComboBox* Combo(int id) const;

    QComboBox* m_fileType;
    QComboBox* m_configuration;
    QComboBox* m_delimited;
    QComboBox* m_database;
    QPushButton* m_browseConfiguration;
    QPushButton* m_modify;
    QPushButton* m_browseDatabase;
    QPushButton* m_transfer;
    QLabel* m_formatLabel;
    std::map<int, QWidget*> m_controls;
};

class CImportFileFrame : public SECMDIChildWndX {
public:
    CImportFileFrame(CCommandRouter& router, CImportFileDoc& doc, QWidget* parent = nullptr);
    ~CImportFileFrame() override;

    // The bar and the view; FALSE when the bar cannot be made (the window
    // does not open).
    BOOL Create();

    CImportFileView& View() { return *m_pView; }
    CImportFileBar& Bar() { return *m_pBar; }
    QToolBar& BarHolder() { return *m_pHolder; }

    UINT GetMenuResource() const override;
    // The view's own commands, its Edit commands, the document, this frame.
    void AppendCommandRoute(std::vector<CCmdTarget*>& route) override;
    BOOL RouteCommand(UINT id) { return RouteCommandThenMain(id, m_router); }

private:
    CCommandRouter& m_router;
    CImportFileDoc& m_doc;
    QPointer<CImportFileView> m_pView;
    CImportFileBar* m_pBar = nullptr;
    QToolBar* m_pHolder = nullptr;
};

// Registers the import window's frame kind (template 6; the program calls it).
void InstallImportFileWindows(CBibrexWinApp& app);
