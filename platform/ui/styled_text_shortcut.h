#pragma once
// The keyboard shortcuts of styled-text controls inside dialogs.
//
// In a dialog the control takes its own Ctrl keys (the dialog has no
// command route); in a frame window the same keys are commands and the
// command route handles them, so this does nothing there:
//
//   Ctrl+A select all      Ctrl+C copy     Ctrl+X cut     Ctrl+V paste
//   Ctrl+Z undo (when there is something to undo)
//   Ctrl+T plain (every style bit cleared)
//   Ctrl+B, Ctrl+I, Ctrl+U toggle bold, italic, underline
//   Ctrl+= toggles subscript, Ctrl+Shift+= superscript; one replaces the
//   other. Keys are matched by key code: Shift+= arrives as Key_Plus.
//
// A toggle clears the bit when the whole selection has it and sets it
// otherwise.

class QEvent;
class QObject;
class CStyledTextControl;

// The filter code of a dialog box's message loop.
inline constexpr int kDialogBoxFilterCode = 0;

// filterCode says which loop the event came through; only
// kDialogBoxFilterCode is considered. True when the key was handled (also
// when there was nothing to undo).
bool ProcessStyledTextShortcut(int filterCode, QObject* receiver, QEvent* event);
// The same with the filter code taken from the receiver's window: a dialog
// (QDialog) is a dialog box's loop.
bool ProcessStyledTextShortcut(QObject* receiver, QEvent* event);

// Installs, once, an application event filter that offers every key press
// to ProcessStyledTextShortcut (the wrappers call it when they are made).
void InstallStyledTextShortcuts();

// Toggles bit under mask on the selection of control as the shortcuts do.
void ToggleStyledTextStyle(CStyledTextControl& control, unsigned bit, unsigned mask);
