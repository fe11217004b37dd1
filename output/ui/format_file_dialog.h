#pragma once
// The save dialog of saved bibliographies on Qt: a non-native QFileDialog
// (so tests can drive its widgets) in save mode, asking before it replaces a
// file, with one name filter per kind of file and the requested one chosen
// first. Its default suffix follows the chosen filter, so a name typed
// without an extension gets that of the kind it is saved as.

#include <QFileDialog>
#include <functional>

#include "output/writer_factory.h"

class CFormatFileDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit CFormatFileDialog(const CFormatFileRequest& request, QWidget* parent = nullptr);

    // The chosen filter, 1-based (0 when none is).
    int ChosenFilterIndex() const;
    // The chosen path as the operating system spells it (UTF-8); empty when
    // nothing is chosen.
    CString ChosenPath() const;

private:
    void UseFilter(const QString& nameFilter);

    CStringArray m_extensions;
};

class QtFormatFilePrompt : public IFormatFilePrompt {
public:
    bool Prompt(CFormatFileRequest& request) override;

    // Test hook: runs in place of the modal exec() and returns its result.
    std::function<int(CFormatFileDialog&)> TEST_exec;
};

// Installs a QtFormatFilePrompt for its lifetime.
class QtFormatFilePromptScope {
public:
    QtFormatFilePromptScope();
    ~QtFormatFilePromptScope();
    QtFormatFilePromptScope(const QtFormatFilePromptScope&) = delete;
    QtFormatFilePromptScope& operator=(const QtFormatFilePromptScope&) = delete;
    QtFormatFilePrompt& Prompt() { return m_prompt; }

private:
    QtFormatFilePrompt m_prompt;
    IFormatFilePrompt* m_previous;
};
