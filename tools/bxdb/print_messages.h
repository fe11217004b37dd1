#pragma once
// What the formatting commands of bxdb (format, bib) show instead of message
// boxes: each message printed as "message <id>: <text>" (UTF-8) and the last
// one kept for the error line; that error line, "error: <text>", exit 2;
// and the database opened read-only or that line saying why not.

#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "platform/core/exceptions.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"
#include "storage/db/db_database.h"
#include "tools/bxdb/db_commands.h"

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

// The error line of an exception that ended a command: the last message
// for one that was shown already (CUserException), else its own text.
inline int CommandError(std::ostream& err, const CException& e, const PrintMessages& messages) {
    if (dynamic_cast<const CUserException*>(&e) != nullptr) return Error(err, ToUtf8(messages.last));
    CString text;
    e.GetErrorMessage(text);
    return Error(err, text);
}

// The database at path opened read-only; nullptr after the error line of
// why it did not open.
inline std::unique_ptr<DBDatabase> OpenDatabaseForReading(const std::string& path, std::ostream& err) {
    std::ostringstream openErrors;
    std::unique_ptr<DBDatabase> db = OpenDatabase(path, false, openErrors);
    if (!db) {
        std::string text = openErrors.str();
        if (text.rfind("bxdb: ", 0) == 0) text.erase(0, 6);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        Error(err, text);
    }
    return db;
}

}  // namespace bxdb
