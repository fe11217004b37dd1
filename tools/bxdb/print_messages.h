#pragma once
// What the formatting commands of bxdb (format, bib) show instead of message
// boxes: each message printed as "message <id>: <text>" (UTF-8) and the last
// one kept for the error line; and that error line, "error: <text>", exit 2.

#include <ostream>
#include <string>

#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"

namespace bxdb {

class PrintMessages : public IMessageBox {
public:
    explicit PrintMessages(std::ostream& err) : m_err(err), m_previous(ui::SetMessageBox(this)) {}
    ~PrintMessages() override { ui::SetMessageBox(m_previous); }
    PrintMessages(const PrintMessages&) = delete;
    PrintMessages& operator=(const PrintMessages&) = delete;
    int Show(const CString& text, UINT style, UINT helpId) override {
        m_err << "message " << helpId << ": " << ToUtf8(text) << "\n";
        last = text;
        return ui::DefaultAnswer(style);
    }
    CString last;

private:
    std::ostream& m_err;
    IMessageBox* m_previous;
};

inline int Error(std::ostream& err, const std::string& text) {
    err << "error: " << text << "\n";
    return 2;
}

}  // namespace bxdb
