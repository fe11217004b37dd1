#pragma once
// What the windows that edit styled text share for the Text toolbar's
// commands: the style bit each style button toggles (superscript and
// subscript exclude each other), and the text of the toolbar's font and size
// boxes, and the Font sheet's page filled from and applied to a control's
// selection.

#include <QApplication>
#include <QComboBox>
#include <QString>
#include <utility>

#include "framework/ui/font_dlg.h"
#include "platform/core/types.h"
#include "platform/ui/styled_text_control.h"
#include "resources/commands.h"

struct TextStyleCommand {
    UINT id;
    unsigned bit;
    unsigned mask;
};

// The style command of id; nullptr for any other command.
inline const TextStyleCommand* FindTextStyleCommand(UINT id) {
    static constexpr TextStyleCommand kCommands[] = {
        {cmd::ID_TEXT_BOLD, kEngineBold, kEngineBold},
        {cmd::ID_TEXT_ITALIC, kEngineItalic, kEngineItalic},
        {cmd::ID_TEXT_UNDERLINE, kEngineUnderline, kEngineUnderline},
        // Setting one position clears the other.
        {cmd::ID_TEXT_SUPERSCRIPT, kEngineSuperscript, kEnginePositionBits},
        {cmd::ID_TEXT_SUBSCRIPT, kEngineSubscript, kEnginePositionBits},
    };
    for (const TextStyleCommand& s : kCommands)
        if (s.id == id) return &s;
    return nullptr;
}

// The text of a box of the main window's toolbars (from any widget in it).
inline QString ToolbarBoxText(const QWidget& from, UINT id) {
    const QWidget* top = from.window();
    auto* box = top != nullptr ? top->findChild<QComboBox*>(QStringLiteral("Control%1").arg(id)) : nullptr;
    return box != nullptr ? box->currentText() : QString();
}

// While the focus is in a combo box, the boxes are left as the user has them.
inline bool FocusInComboBox() { return qobject_cast<QComboBox*>(QApplication::focusWidget()) != nullptr; }

// The Font page's face, size, styles and position from e's selection.
inline void FillFontPageFromSelection(CFontDlg& page, const CStyledTextControl& e) {
    page.m_strFaceName = e.GetSelFontName();
    page.m_nSize = e.GetSelPointSize();
    page.m_nBold = e.GetSelStyleCheck(kEngineBold);
    page.m_nItalic = e.GetSelStyleCheck(kEngineItalic);
    page.m_nUnderline = e.GetSelStyleCheck(kEngineUnderline);
    page.m_nPosition = e.GetSelStyleCheck(kEngineSubscript) != 0     ? 2
                       : e.GetSelStyleCheck(kEngineSuperscript) != 0 ? 1
                                                                     : 0;
}

// The page's bold, italic and underline onto e's selection, each one the page
// left undecided (2) untouched and each change its own undo step.
inline void ApplyFontPageStyles(const CFontDlg& page, CStyledTextControl& e) {
    const std::pair<int, unsigned> flags[] = {
        {page.m_nBold, kEngineBold}, {page.m_nItalic, kEngineItalic}, {page.m_nUnderline, kEngineUnderline}};
    for (const auto& [value, bit] : flags) {
        if (value == 2) continue;
        e.PrepareUndo(6);
        e.SetSelStyleBits(value == 1 ? bit : 0, bit, false);
    }
}
