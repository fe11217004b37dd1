#pragma once
// RecordEditWindow: the record editor's form (the window of a
// RecordEditView, records/record_edit_view.h). A vertically scrolling area
// whose canvas paints a bold, right-aligned label per shown field and holds
// one styled-text control (platform/ui/styled_text_control.h) per field,
// its height following its content, with a list button (a QToolButton)
// beside the author, title, journal and keyword fields. Rows are placed by
// layout::layoutRows (records/layout_rows.h).
//
// A field is shown when it holds text, or when the record's workform uses
// it and empty fields are shown ("Show Empty Fields", or a new record).
// Labels read "Name (nn):" ("Show Field Numbers") or "Name:"; a field the
// workform does not use is "---". With a read-only database the edits are
// shown but cannot be changed, and no list buttons are made.
//
// The window's own commands (clipboard, undo, formatting, the font boxes,
// Show Invisibles) act on the current edit through GetTextCommands(); the
// frame routes them before the view's.

#include <QFont>
#include <QPointer>
#include <QScrollArea>
#include <array>
#include <functional>
#include <memory>

#include "platform/core/cmd_target.h"
#include "records/layout_rows.h"
#include "records/record_edit_view.h"

class CFontDlg;
class CStyledTextControl;
class QToolButton;
class RecordEditWindow;

// Where the form's toolbar values live (the frame's record toolbar).
class IRecordToolbarValues {
public:
    virtual ~IRecordToolbarValues() = default;
    virtual void ShowRecordValues(int workform, long number) = 0;
    // The workform number of the chosen item (-1 when none) and the number
    // text.
    virtual int GetChosenWorkform() const = 0;
    virtual CString GetRecordNumberText() const = 0;
};

class RecordEditTextCommands : public CCmdTarget {
    DECLARE_MESSAGE_MAP()

public:
    explicit RecordEditTextCommands(RecordEditWindow& window) : m_window(window) {}
    BOOL OnCommand(UINT id) override;

    void OnUndo();
    void OnCut();
    void OnCopy();
    void OnPaste();
    void OnClear();
    void OnSelectAll();
    void OnStyle();
    void OnFontBox();
    void OnSizeBox();
    void OnShowInvisibles();
    void OnInsertSymbol();
    // The Font sheet (a CFontDlg page); its Apply runs ApplyFontSheet.
    void OnFontSheet();
    // Face and size set on the selection (when given), bold, italic and
    // underline set or cleared (when not mixed); a changed default font
    // becomes the editor's font, every editor reloaded.
    void ApplyFontSheet(CFontDlg& page);
    // What the Insert Symbol dialog hands over: the selection takes face and
    // the character replaces it.
    void InsertSymbol(const CString& character, const CString& face);
    void OnUpdateUndo(CCmdUI* pCmdUI);
    void OnUpdateCutClear(CCmdUI* pCmdUI);
    void OnUpdateCopy(CCmdUI* pCmdUI);
    void OnUpdatePaste(CCmdUI* pCmdUI);
    void OnUpdateSelectAll(CCmdUI* pCmdUI);
    void OnUpdateStyle(CCmdUI* pCmdUI);
    void OnUpdateFontBox(CCmdUI* pCmdUI);
    void OnUpdateSizeBox(CCmdUI* pCmdUI);
    void OnUpdateShowInvisibles(CCmdUI* pCmdUI);
    void OnUpdateNeedsEdit(CCmdUI* pCmdUI);

private:
    // The current edit, when the database can be changed (modify) or not.
    CStyledTextControl* Edit(bool modify) const;
    RecordEditWindow& m_window;
    UINT m_nCommand = 0;
};

class RecordEditWindow : public QScrollArea, public IRecordEditForm {
public:
    RecordEditWindow(RecordEditView& view, IRecordEditFrame& frame, IRecordToolbarValues* toolbar,
                     QWidget* parent = nullptr);
    ~RecordEditWindow() override;

    RecordEditView& View() const { return m_view; }
    CCmdTarget& GetTextCommands() { return m_textCommands; }

    // ---- IRecordEditForm ------------------------------------------------------------
    void LoadForm(DBRecord& record) override;
    BOOL SaveForm(DBRecord& record, bool validate) override;
    void ClearForm() override;
    int GetCurrentField() const override { return m_current; }
    void GetSelection(int& start, int& end) const override;
    CString GetFieldControlText(int field) const override;
    void InsertStyledText(int field, const CStyledString& text) override;
    void FocusField(int field) override;
    bool IsControlKeyDown() const override;
    void Beep() override;
    IRecordEditFrame* GetEditFrame() override { return &m_frame; }

    // ---- the form ----------------------------------------------------------------------
    CStyledTextControl* GetEdit(int field) const;
    QToolButton* GetListButton(int field) const;
    QString GetLabelText(int field) const;
    const layout::Row* GetRow(int field) const;
    QWidget* Canvas() const { return m_canvas; }
    // The form is read-only (no record, or the database cannot be changed).
    bool IsReadOnly() const { return m_bReadOnly; }
    bool ListButtonsShown() const { return m_bButtons; }
    // Labels and rows afresh.
    void RecalcLayout();
    // The edit of field changed its content height: later rows move.
    void OnContentChanged(int field);
    // Scrolls so that the current edit's caret shows.
    void EnsureCaretVisible();
    void PaintLabels(QPainter& painter, const QRect& exposed);
    void MarkModified();
    // Sets the editor's fonts from "Font Name" and "Font Size".
    void ApplyEditorFont();
    // Shows the context menu (3187) at a screen point; the frame installs it.
    std::function<void(const QPoint& global)> contextMenu;
    // A click on the label of a shown field (the web-page record's window
    // drops page text into the field); none by default.
    std::function<void(int field)> labelClicked;
    // The shown field whose label area holds point (canvas coordinates); 0.
    int FieldOfLabelAt(const QPoint& point) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Field {
        QPointer<CStyledTextControl> edit;
        QPointer<QToolButton> button;
        QString label;
        layout::Row row;
        bool hasRow = false;
    };
    void CreateFieldControls(DBRecord& record);
    void DestroyField(int n);
    void ApplyRows();

    RecordEditView& m_view;
    IRecordEditFrame& m_frame;
    IRecordToolbarValues* m_pToolbar;
    RecordEditTextCommands m_textCommands;
    QWidget* m_canvas;
    std::array<Field, 46> m_fields;  // 1..45
    int m_current = 0;
    int m_lastLayoutWidth = -1;
    bool m_bReadOnly = false;
    bool m_bButtons = false;
    bool m_bLoading = false;
    QFont m_labelFont;
    QFont m_textFont;
};
