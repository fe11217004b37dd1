#pragma once
// Stand-ins for the prompts a saving command would show: the message is kept
// (the command prints it), and a first save of a style without a title takes
// its properties as they are.

#include "framework/file_document_prompts.h"
#include "platform/core/ui_services.h"

namespace bxdb {

class LastMessage : public IMessageBox {
public:
    LastMessage() : m_previous(ui::SetMessageBox(this)) {}
    ~LastMessage() override { ui::SetMessageBox(m_previous); }
    LastMessage(const LastMessage&) = delete;
    LastMessage& operator=(const LastMessage&) = delete;
    int Show(const CString& text, UINT, UINT) override {
        last = text;
        return IDOK;
    }
    CString last;

private:
    IMessageBox* m_previous;
};

class KeepProperties : public IFileDocumentPrompts {
public:
    KeepProperties() : m_previous(ui::SetFileDocumentPrompts(this)) {}
    ~KeepProperties() override { ui::SetFileDocumentPrompts(m_previous); }
    KeepProperties(const KeepProperties&) = delete;
    KeepProperties& operator=(const KeepProperties&) = delete;
    bool EditFileProperties(CFilePropertiesData&) override { return true; }
    bool RunRenameDialog(CRenameFileDlg&) override { return false; }

private:
    IFileDocumentPrompts* m_previous;
};

}  // namespace bxdb
