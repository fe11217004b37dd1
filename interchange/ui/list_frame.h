#pragma once
// CListFrame: the document window of a term or journal list: a child frame
// with docking bars (framework/ui/mdi_child_frame.h) around a CListView's
// grid, and the toolbar 34 docked at the top with tooltips (Add, Edit,
// Delete | Import Text File, Export List | Font). The window does not open when
// the toolbar cannot be made. The list windows' keys (F9, Ctrl+D, Delete;
// Enter in the grid) are installed on it; the main window keeps its own
// menu while it is active.
//
// Closing the frame that is the MDI area's only window remembers in
// "Application Options"/"Default to Maximized" whether it was maximised
// (the frame factory maximises a new window from that setting).

#include <memory>
#include <span>

#include "framework/ui/frame_toolbar.h"
#include "framework/ui/mdi_child_frame.h"

class CCommandRouter;
class CGenericListDoc;
class CListView;
class CListGridWindow;

class CListFrame : public SECMDIChildWndX {
public:
    static constexpr UINT kToolBarId = 0xE800;

    CListFrame(CCommandRouter& router, CGenericListDoc& doc, QWidget* parent = nullptr);
    ~CListFrame() override;

    // The toolbar, the view and the keys; FALSE when the toolbar cannot be
    // made.
    BOOL Create();

    CListView* GetListView() const;
    CListGridWindow* GetGridWindow() const { return m_pWindow; }
    CFrameToolBar* GetToolBar() const;

    // The toolbar's buttons (0 a separator).
    static std::span<const unsigned> ToolBarButtons();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CCommandRouter& m_router;
    CGenericListDoc& m_doc;
    std::unique_ptr<CToolBarManager> m_pToolBars;
    CListGridWindow* m_pWindow = nullptr;
};

// A frame with its view for doc (a term or journal list document); nullptr
// when it cannot be made.
CListFrame* MakeListFrame(CCommandRouter& router, CGenericListDoc& doc);
