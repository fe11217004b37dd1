// bxdb style: output style files in their text form (formatting/style_text.h).
//
//   bxdb style dump FILE.bos        the text form on stdout
//   bxdb style make TEXT OUT.bos    saves the style TEXT describes through the
//                                   document; prints "written <n> bytes"
//   bxdb style resave IN.bos OUT.bos  opens IN as the program does (older
//                                   versions upgraded), saves it to OUT
//
// Errors: "error: <what a user would see>" on stderr, exit 2; a bad line of
// TEXT is "error: line <n>: <what>" and OUT is left untouched; IN is never
// written, and OUT is not made when the save fails.

#include <fstream>
#include <iostream>
#include <iterator>

#include "formatting/output_style_doc.h"
#include "formatting/style_text.h"
#include "framework/file_document_prompts.h"
#include "platform/core/file.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"
#include "tools/bxdb/commands.h"
#include "tools/bxdb/quiet_prompts.h"

namespace bxdb {

namespace {

int Error(std::ostream& err, const CString& programText) {
    err << "error: " << ToUtf8(programText) << "\n";
    return 2;
}

// Saves doc to out; on failure a file that was not there before is removed.
int SaveTo(COutputStyleDoc& doc, const CString& out, LastMessage& messages, std::ostream& os, std::ostream& err) {
    const bool existed = CFile::Exists(out);
    doc.SetModifiedFlag(TRUE);
    if (!doc.OnSaveDocument(out)) {
        doc.OnCloseDocument();
        if (!existed && CFile::Exists(out)) {
            try {
                CFile::Remove(out);
            } catch (const CException&) {
            }
        }
        return Error(err, messages.last.empty() ? CString("the style was not saved") : messages.last);
    }
    doc.OnCloseDocument();
    CFileStatus status;
    CFile::GetStatus(out, status);
    os << "written " << status.m_size << " bytes\n";
    return 0;
}

}  // namespace

int StyleCommand(const Args& args, std::ostream& out, std::ostream& err) {
    const auto usage = [&] {
        err << "usage: bxdb style dump FILE.bos | make TEXT OUT.bos | resave IN.bos OUT.bos\n";
        return 2;
    };
    if (args.empty()) return usage();
    const std::string& sub = args[0];
    LastMessage messages;
    KeepProperties properties;
    COutputStyleDoc doc;
    doc.m_bAutoDelete = false;

    if (sub == "dump" && args.size() == 2) {
        if (!doc.OpenFile(args[1], kOpenReadOnly)) return Error(err, messages.last);
        out << WriteStyleText(doc);
        doc.OnCloseDocument();
        return 0;
    }
    if (sub == "make" && args.size() == 3) {
        std::ifstream in(args[1], std::ios::binary);
        if (!in) return Error(err, "cannot read " + FromUtf8(args[1]));
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        if (!doc.OnNewDocument()) return Error(err, messages.last);
        CString error;
        if (!ReadStyleText(text, doc, error)) {
            err << "error: " << error << "\n";
            return 2;
        }
        return SaveTo(doc, args[2], messages, out, err);
    }
    if (sub == "resave" && args.size() == 3) {
        if (!doc.OpenFile(args[1], kOpenReadOnly)) return Error(err, messages.last);
        return SaveTo(doc, args[2], messages, out, err);
    }
    return usage();
}

}  // namespace bxdb
