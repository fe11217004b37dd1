// bxdb write FORMAT SCRIPT OUT [--fonts LIST] [--page-numbers]: a document
// described by a script, written through one of the output writers into OUT.
//
// FORMAT: rtf, rtf-wp (the same RTF), rtf-wp6 (the other dialect), html,
// text, string (the styled string, printed as dump prints a field). LIST:
// the RTF font table, "Face:family,..." with the families nil roman swiss
// modern script decor tech bidi, numbered from 1 in its order; without it
// (or with "none") the table is empty. --page-numbers asks the RTF writer for
// page numbers as a saved bibliography does.
//
// SCRIPT: the script of writer_script.h.
//
// Last stdout line "bytes: N" (OUT's size). A bad command line or script:
// "error: line K: ..." (or "error: ..."), exit 2, and OUT is not made.

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "output/font_table.h"
#include "output/html_writer.h"
#include "output/rtf_writer.h"
#include "output/styled_string_writer.h"
#include "output/text_writer.h"
#include "platform/core/exceptions.h"
#include "platform/core/file.h"
#include "platform/core/utf8.h"
#include "tools/bxdb/db_commands.h"
#include "tools/bxdb/writer_script.h"

namespace bxdb {

namespace {

std::vector<CFontTableEntry> ReadFontList(const std::string& list) {
    static const char* const kFamilies[] = {"nil", "roman", "swiss", "modern", "script", "decor", "tech", "bidi"};
    std::vector<CFontTableEntry> table;
    if (list.empty() || list == "none") return table;
    std::stringstream items(list);
    for (std::string item; std::getline(items, item, ',');) {
        std::size_t colon = item.rfind(':');
        int family = -1;
        if (colon != std::string::npos) {
            for (int i = 0; i < 8; ++i) {
                if (item.substr(colon + 1) == kFamilies[i]) family = i;
            }
        }
        if (family < 0 || colon == 0) throw ScriptError{"bad font: " + item + " (Face:family)"};
        table.push_back(MakeFontTableEntry(FromUtf8(item.substr(0, colon)).c_str(), family));
    }
    return table;
}

}  // namespace

int WriteCommand(const Args& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> positional;
    std::string fontList;
    bool pageNumbers = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--fonts" && i + 1 < args.size()) {
            fontList = args[++i];
        } else if (args[i] == "--page-numbers") {
            pageNumbers = true;
        } else if (args[i].rfind("--", 0) == 0) {
            err << "error: unknown option " << args[i] << "\n";
            return 2;
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 3) {
        err << "usage: bxdb write FORMAT SCRIPT OUT [--fonts LIST] [--page-numbers]\n";
        return 2;
    }
    const std::string& format = positional[0];
    const std::string& outPath = positional[2];

    CFixedFontTable fonts;
    std::unique_ptr<COutputWriter> writer;
    CStyledStringWriter* stringWriter = nullptr;
    try {
        fonts = CFixedFontTable(ReadFontList(fontList));
    } catch (const ScriptError& e) {
        err << "error: " << e.message << "\n";
        return 2;
    }
    if (format == "rtf" || format == "rtf-wp" || format == "rtf-wp6") {
        auto rtf = std::make_unique<CRTFWriter>(format == "rtf-wp6" ? 1 : 0, &fonts);
        rtf->pageNumbersWanted = pageNumbers ? TRUE : FALSE;
        writer = std::move(rtf);
    } else if (format == "html") {
        writer = std::make_unique<CHTMLWriter>();
    } else if (format == "text") {
        writer = std::make_unique<CTextWriter>();
    } else if (format == "string") {
        auto s = std::make_unique<CStyledStringWriter>();
        stringWriter = s.get();
        writer = std::move(s);
    } else {
        err << "error: unknown format " << format << " (rtf rtf-wp rtf-wp6 html text string)\n";
        return 2;
    }

    std::ifstream script(positional[1], std::ios::binary);
    if (!script) {
        err << "error: cannot read " << positional[1] << "\n";
        return 2;
    }
    std::vector<Action> actions;
    try {
        ReadWriterScript(script, writer->page, actions);
    } catch (const ScriptError& e) {
        err << "error: " << e.message << "\n";
        return 2;
    }

    try {
        auto* fileWriter = dynamic_cast<CFileOutputWriter*>(writer.get());
        if (fileWriter != nullptr) fileWriter->OpenFile(outPath.c_str());
        RunWriterScript(*writer, actions);
    } catch (const CException&) {
        err << "error: cannot write " << outPath << "\n";
        return 2;
    }
    if (stringWriter != nullptr) {
        const CStyledString& result = stringWriter->result;
        std::ofstream file(outPath, std::ios::binary | std::ios::trunc);
        file << "text: " << QuotedText(result.GetText()) << "\n";
        for (int i = 0; i < result.GetRuns().GetSize(); ++i) file << RunLine(result.GetRuns()[i]) << "\n";
        if (!file.flush()) {
            err << "error: cannot write " << outPath << "\n";
            return 2;
        }
    }
    writer.reset();  // deletes (and so closes) the writer's file
    std::ifstream written(outPath, std::ios::binary | std::ios::ate);
    out << "bytes: " << static_cast<long long>(written.tellg()) << "\n";
    return 0;
}

}  // namespace bxdb
