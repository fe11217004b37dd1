// bxdb list: term and journal list files (interchange/list_doc.h).
//
//   bxdb list import LIST.bjl TEXT [--term] [--dos] [--replace yes|no|cancel]
//       makes LIST when missing (a term list with --term, else a journal
//       list; an existing file keeps its own kind) and imports the lines of
//       TEXT: DOS characters are translated with --dos; a second entry of a
//       key is answered as --replace says (default no). Prints
//       "entries: <n>", the entries the list holds afterwards.
//   bxdb list export LIST.bjl OUT.txt
//       the Export List bytes; prints "exported <n>".
//   bxdb list lookup LIST.bjl TEXT
//       prints "key: <key of TEXT>" and "result: <what a lookup gives>".
//
// TEXT given on the command line and everything printed are UTF-8; the files
// hold Windows-1252 bytes. Errors: "error: <text>" on stderr, exit 2.

#include <iostream>
#include <memory>

#include "interchange/list_doc.h"
#include "platform/core/file.h"
#include "platform/core/string_resource.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"
#include "storage/file/paged_file.h"
#include "tools/bxdb/commands.h"

namespace bxdb {

namespace {

// Answers the DOS question and the replace question as the options say and
// keeps every other message (a failure) for the error line.
class ListAnswers : public IMessageBox {
public:
    ListAnswers() : m_previous(ui::SetMessageBox(this)) {}
    ~ListAnswers() override { ui::SetMessageBox(m_previous); }
    int Show(const CString& text, UINT style, UINT) override {
        if (text == LoadStringResource(5177)) return dos ? IDYES : IDNO;
        if ((style & 0x0F) == MB_YESNOCANCEL) return replace;
        failures.push_back(text);
        return IDOK;
    }
    bool dos = false;
    int replace = IDNO;
    CStringArray failures;

private:
    IMessageBox* m_previous;
};

int Error(std::ostream& err, const CString& programText) {
    err << "error: " << ToUtf8(programText) << "\n";
    return 2;
}

// The list kind a file's header names; 0 when it names neither.
WORD ListKindOf(const CString& path) {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return 0;
    std::vector<BYTE> area(1024);
    area.resize(file.Read(area.data(), static_cast<UINT>(area.size())));
    BTHeaderRecord header;
    if (!ParseHeaderRecord(area, header)) return 0;
    return header.m_kind == pagedfile::kKindTermList || header.m_kind == pagedfile::kKindJournalList ? header.m_kind
                                                                                                     : 0;
}

std::unique_ptr<CGenericListDoc> MakeDoc(WORD kind) {
    std::unique_ptr<CGenericListDoc> doc;
    if (kind == pagedfile::kKindTermList)
        doc = std::make_unique<CTermListDoc>();
    else
        doc = std::make_unique<CJournalListDoc>();
    doc->m_bAutoDelete = false;
    return doc;
}

// Opens the list on path; kind (0: by the file's header) picks the document
// when the file is missing and flags create it.
std::unique_ptr<CGenericListDoc> OpenList(const CString& path, WORD kind, UINT flags, ListAnswers& answers,
                                          CString& error) {
    const WORD stored = CFile::Exists(path) ? ListKindOf(path) : 0;
    if (CFile::Exists(path) && stored == 0) {
        error = "\"" + FromUtf8(path) + "\" is not a term or journal list";
        return nullptr;
    }
    auto doc = MakeDoc(stored != 0 ? stored : kind);
    if (!doc->OpenFile(path, flags)) {
        error = answers.failures.empty() ? "cannot open " + FromUtf8(path) : answers.failures.back();
        return nullptr;
    }
    return doc;
}

int Import(const Args& args, std::ostream& out, std::ostream& err, ListAnswers& answers) {
    WORD kind = pagedfile::kKindJournalList;
    for (std::size_t i = 3; i < args.size(); ++i) {
        if (args[i] == "--term") {
            kind = pagedfile::kKindTermList;
        } else if (args[i] == "--dos") {
            answers.dos = true;
        } else if (args[i] == "--replace" && i + 1 < args.size()) {
            const std::string& a = args[++i];
            if (a == "yes")
                answers.replace = IDYES;
            else if (a == "no")
                answers.replace = IDNO;
            else if (a == "cancel")
                answers.replace = IDCANCEL;
            else
                return -1;
        } else {
            return -1;
        }
    }
    CString error;
    auto doc = OpenList(args[1], kind, kOpenCreateIfMissing, answers, error);
    if (!doc) return Error(err, error);
    doc->ImportTextFile(args[2]);
    const LONG count = doc->GetFile().GetEntryCount();
    doc->OnCloseDocument();
    if (!answers.failures.empty()) return Error(err, answers.failures.back());
    out << "entries: " << count << "\n";
    return 0;
}

}  // namespace

int ListCommand(const Args& args, std::ostream& out, std::ostream& err) {
    const auto usage = [&] {
        err << "usage: bxdb list import LIST.bjl TEXT [--term] [--dos] [--replace yes|no|cancel]"
               " | export LIST.bjl OUT.txt | lookup LIST.bjl TEXT\n";
        return 2;
    };
    if (args.size() < 3) return usage();
    const std::string& sub = args[0];
    ListAnswers answers;
    if (sub == "import") {
        const int rc = Import(args, out, err, answers);
        return rc < 0 ? usage() : rc;
    }
    if (args.size() != 3 || (sub != "export" && sub != "lookup")) return usage();
    CString error;
    auto doc = OpenList(args[1], 0, kOpenReadOnly, answers, error);
    if (!doc) return Error(err, error);
    if (sub == "export") {
        const BOOL ok = doc->ExportList(args[2]);
        const long count = doc->GetExportedCount();
        doc->OnCloseDocument();
        if (!ok) return Error(err, answers.failures.empty() ? CString("the export stopped") : answers.failures.back());
        out << "exported " << count << "\n";
        return 0;
    }
    const CStyledString text(FromUtf8(args[2]));
    CStyledString result;
    doc->LookupEntry(text, result);
    doc->OnCloseDocument();
    out << "key: " << ToUtf8(BuildListKey(text.GetText())) << "\n";
    out << "result: " << ToUtf8(result.GetText()) << "\n";
    return 0;
}

}  // namespace bxdb
