#pragma once
// The dialogs the style editor's template pages open: Insert Field and the
// field-format dialogs of the option records. They are reached through
// functions the window layer that builds them installs (InstallStyleEditor
// Dialogs); while none is installed a command that needs one does nothing.
//
// Each function edits what it is given and returns true for OK. The pages
// hand over a copy of the section they load for the purpose and store it
// only after OK, so Cancel keeps nothing.

#include <functional>

#include "platform/core/types.h"

class CInTextSection;
class CInsertFieldDlg;
class COutputStyleSection;
class QWidget;

struct StyleEditorDialogs {
    // The Insert Field dialog: true with dialog.m_strChosen set.
    std::function<bool(CInsertFieldDlg& dialog, QWidget* parent)> insertField;
    // The field-format dialog of command (33094 .. 33109, 33293, 33294) on
    // a workform's section or on the in-text section; journalListPath is the
    // style's, for the journal dialog.
    std::function<bool(UINT command, COutputStyleSection& section, CString& journalListPath, QWidget* parent)>
        workformFormat;
    std::function<bool(UINT command, CInTextSection& section, CString& journalListPath, QWidget* parent)>
        inTextFormat;
};

// Replaces the installed dialogs; returns the ones installed before.
StyleEditorDialogs InstallStyleEditorDialogs(StyleEditorDialogs dialogs);
const StyleEditorDialogs& GetStyleEditorDialogs();
