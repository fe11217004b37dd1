#pragma once
// CListView: the view of a term or journal list window. Its whole client
// area is a grid (CListGrid over the landed grid window) of the list's
// entries in key order; CTermListView and CJournalListView give the entry
// dialog.
//
// Commands (the handlers check the same conditions, so a key or a double
// click on a disabled command does nothing):
//   33029 Add                F9          the file is writable
//   33031 Edit               Enter       writable, exactly one row highlighted
//   33030 Delete, 57632      Ctrl+D, Delete  writable, a row highlighted
//   57642 Select All         Ctrl+A      the list has rows
//   32788 Font                           always
// The term list's grid opens the context menu 3186 on a right click.
//
// After Add, Edit and Delete this view shows the entry (its list key's row,
// highlighted alone) and tells the document's other views, which reload and
// drop their highlight. Each command ends with the list committed.
//
// The grid's font and column widths come from "Term List Options" on the
// first update and go back there: the font when the Font dialog changes it,
// the widths when the view goes (only when the grid ever had a width).

#include <QPointer>
#include <functional>
#include <memory>

#include "framework/ui/grid_list_window.h"
#include "interchange/list_grid.h"
#include "platform/core/cmd_target.h"
#include "platform/core/document.h"

class CCommandRouter;
class CGenericListDoc;
class CListView;

// The grid window of a list view: it owns the view and shows its context
// menu.
class CListGridWindow : public CGridListWindow {
public:
    CListGridWindow(std::unique_ptr<CListView> view, CCommandRouter* router, QWidget* parent = nullptr);
    ~CListGridWindow() override;
    CListView& View() { return *m_view; }
    void ShowContextMenu(const QPoint& global);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::unique_ptr<CListView> m_view;
    CCommandRouter* m_pRouter;
};

class CListView : public CCmdTarget, public CView {
    DECLARE_MESSAGE_MAP()

public:
    explicit CListView(CGenericListDoc& doc);
    ~CListView() override;

    CGenericListDoc& GetListDocument() const { return m_doc; }
    CListGrid& Grid() { return m_grid; }
    CListGridWindow* GetWindow() const { return m_window; }
    void SetWindow(CListGridWindow* window) { m_window = window; }
    void SetCloseFrameHandler(std::function<void()> close) { m_closeFrame = std::move(close); }

    // The grid on the document's file, its font, headings and widths.
    void OnInitialUpdate();
    void OnUpdate(CView* pSender, long lHint, CObject* pHint) override;
    void CloseFrame() override;

    // The entry dialogs: FALSE when cancelled.
    virtual BOOL NewEntry(CListEntry& entry) = 0;
    virtual BOOL EditEntry(CListEntry& entry) = 0;
    // Whether a right click opens the context menu.
    virtual bool HasContextMenu() const { return false; }

    bool IsWritable() const;
    // Makes the row of text current and its only highlighted row, and
    // tells the other views.
    void ShowEntry(const CString& text);

    // ---- commands ------------------------------------------------------------------
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnSelectAll();
    void OnFont();
    void OnUpdateAdd(CCmdUI* pCmdUI);
    void OnUpdateEdit(CCmdUI* pCmdUI);
    void OnUpdateDelete(CCmdUI* pCmdUI);
    void OnUpdateSelectAll(CCmdUI* pCmdUI);
    void OnUpdateFont(CCmdUI* pCmdUI);

private:
    CGenericListDoc& m_doc;
    CListGrid m_grid;
    CListGridWindow* m_window = nullptr;
    std::function<void()> m_closeFrame;
};

class CTermListView : public CListView {
public:
    using CListView::CListView;
    BOOL NewEntry(CListEntry& entry) override;
    BOOL EditEntry(CListEntry& entry) override;
    bool HasContextMenu() const override { return true; }
};

class CJournalListView : public CListView {
public:
    using CListView::CListView;
    BOOL NewEntry(CListEntry& entry) override;
    BOOL EditEntry(CListEntry& entry) override;
};
