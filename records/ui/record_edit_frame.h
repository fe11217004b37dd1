#pragma once
// RecordEditFrame: the document window of a record editor. It shows the
// form (records/ui/record_edit_window.h) of its RecordEditView and the
// record toolbar (id 0xE810): "Workform: " and the workform box (every
// workform of the list by title, each item keeping its workform's number,
// so that a workform titled "c" is that workform and not the letter C),
// "Record Number: " and its edit, then Clear Marked Set, Toggle Mark |
// Configure Edit Record, Show/Hide Empty Fields, Open File/URL | Find,
// First, Previous, Next, Last. The bar shows while "Show Record Toolbar" is
// on.
//
// Commands go to the form's text commands, the view, the record, the
// record's database document and the frame, then the main window. The
// record editor's keys (F3/F4 moves, F5 Insert Previous, F8 Insert Term, F9
// New Record, F10 Save, ...) work beside the main window's. Page Up and Page
// Down scroll the form whatever field has the focus. Losing the activation
// pulls the fields into the record without any message. Closing keeps the
// placement under "Edit Record Options".

#include <QPointer>
#include <memory>

#include "framework/ui/mdi_child_frame.h"
#include "records/ui/record_edit_window.h"
#include "resources/commands.h"

class CCommandRouter;
class DBRecord;
class QComboBox;
class QLineEdit;
class QToolBar;

class RecordEditFrame : public SECMDIChildWndX, public IRecordEditFrame, public IRecordToolbarValues {
public:
    RecordEditFrame(CCommandRouter& router, DBRecord& record, QWidget* parent = nullptr);
    ~RecordEditFrame() override;

    RecordEditView& View() { return *m_pView; }
    RecordEditWindow& Form() { return *m_pForm; }
    QToolBar* RecordToolBar() const { return m_pBar; }
    QComboBox* WorkformBox() const { return m_pWorkforms; }
    QLineEdit* RecordNumberEdit() const { return m_pNumber; }

    // IRecordEditFrame
    CView* GetActiveRecordView() override { return m_pView.get(); }
    // IRecordToolbarValues
    void ShowRecordValues(int workform, long number) override;
    int GetChosenWorkform() const override;
    CString GetRecordNumberText() const override;

    void AppendCommandRoute(std::vector<CCmdTarget*>& route) override;
    // The Database menu while the window is active: its commands reach the
    // record's database document through this window's route.
    UINT GetMenuResource() const override { return cmd::IDR_DATABASE; }
    // Runs command id on this frame's route, then the main window's.
    BOOL RouteCommand(UINT id);

    static constexpr const char* kSection = "Edit Record Options";

protected:
    // A frame over a view of a derived kind (the web-page record's).
    RecordEditFrame(CCommandRouter& router, DBRecord& record, std::unique_ptr<RecordEditView> view,
                    QWidget* parent = nullptr);
    CCommandRouter& Router() { return m_router; }
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateRecordToolBar();
    // The saved placement of the last editor, moved past the windows
    // standing there (records/record_edit_placement.h).
    void PlaceFromSavedPlacement();

    CCommandRouter& m_router;
    std::unique_ptr<RecordEditView> m_pView;
    RecordEditWindow* m_pForm;
    QToolBar* m_pBar = nullptr;
    QComboBox* m_pWorkforms = nullptr;
    QLineEdit* m_pNumber = nullptr;
    bool m_bInitialised = false;
};

// Makes the frame with its view for record; nullptr when it cannot.
RecordEditFrame* MakeRecordEditFrame(CCommandRouter& router, DBRecord& record);
