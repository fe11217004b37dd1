#pragma once
// The common file dialogs on QFileDialog, behind the core's file prompts
// (IFilePrompt, and IFileDialogPrompt with the OK button's text and the
// read-only box).
//
// Filters arrive in the framework's form, "Databases (*.bdt)|*.bdt|All
// Files (*.*)|*.*||", and become Qt's name filters, "Databases (*.bdt)"
// and "All Files (*)": the name keeps its text without its own pattern
// list, the patterns (";"-separated) follow in parentheses, each once
// (whatever its letter case), and the dialog matches names without regard
// to letter case. The dialog is Qt's own widget dialog, so that the read-only box
// and the OK text can be placed in it.

#include <QStringList>
#include <functional>

#include "framework/file_locations_dialog.h"
#include "platform/core/ui_services.h"

class QCheckBox;
class QFileDialog;

// The Qt name filters of a framework filter.
QStringList FilterToQtNameFilters(const CString& filter);

class QtFilePrompt : public IFilePrompt, public IFileDialogPrompt {
public:
    CStringArray Prompt(FilePromptRequest& request) override;
    CStringArray Prompt(CFileDialogRequest& request) override;

    // Builds the dialog Prompt runs; returns the read-only box (nullptr when
    // the request shows none).
    static QCheckBox* Prepare(QFileDialog& dialog, const CFileDialogRequest& request);

    // Test hook: runs in place of the modal exec() and returns its result.
    std::function<int(QFileDialog&)> TEST_exec;
};

// Installs a QtFilePrompt as both prompts for its lifetime.
class QtFilePromptScope {
public:
    QtFilePromptScope();
    ~QtFilePromptScope();
    QtFilePromptScope(const QtFilePromptScope&) = delete;
    QtFilePromptScope& operator=(const QtFilePromptScope&) = delete;
    QtFilePrompt& Prompt() { return m_prompt; }

private:
    QtFilePrompt m_prompt;
    IFilePrompt* m_previousPlain;
    IFileDialogPrompt* m_previousDialog;
};
