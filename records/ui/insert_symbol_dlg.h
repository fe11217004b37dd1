#pragma once
// CInsertSymbolDlg (dialog 3142 "Insert Symbol"): the characters 32 to 255
// of a chosen font in a grid of 28 columns and 8 rows
// (records/insert_symbol_grid.h). Insert (or a double-click) hands the
// selected character and the font's name to the owner's callback, then
// moves the focus to Close and makes it the default button; the dialog
// stays open so several characters can be inserted one after another.
// With no font selected Insert does nothing.

#include <QDialog>
#include <functional>

#include "platform/core/types.h"

class QComboBox;
class QListWidget;
class QPushButton;

class CInsertSymbolDlg : public QDialog {
    Q_OBJECT

public:
    enum : int {
        IDD = 3142,
        IDC_SYMBOL_GRID = 2138,
        IDC_INSERT = 33150,
        IDC_FONT = 2294,
    };
    // Receives (character text, font name, owner).
    using Callback = std::function<void(const CString& character, const CString& face, void* owner)>;

    CInsertSymbolDlg(const CString& initialFont, Callback callback, void* owner, QWidget* parent = nullptr);

    QListWidget& Grid() { return *m_grid; }
    QComboBox& FontCombo() { return *m_font; }
    QPushButton& InsertButton() { return *m_insert; }
    QPushButton& CloseButton() { return *m_close; }

    void OnInsert();
    // Gives the grid the selected font (height = grid height / 8 - 2 pixels)
    // and sets its column width and item height again.
    void ApplyFont();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateGridMetrics();

    Callback m_callback;
    void* m_owner;
    QListWidget* m_grid;
    QComboBox* m_font;
    QPushButton* m_insert;
    QPushButton* m_close;
};
