// bxdb html2text: an HTML page converted as the page pane converts it.
//
//   bxdb html2text PAGE [--charset NAME]
//       reads PAGE as the page pane reads its page file (program text) and
//       prints the title, the text and how the conversion ended in the
//       lines of interchange/html_page_dump.h, in the default face "Times
//       New Roman" at 10 points. With --charset the file is first decoded
//       as a download named NAME is ("none": no charset named).
//       Exit 0 when the page was converted (completely or not), 1 when PAGE
//       cannot be read, 2 on a usage error.

#include <fstream>
#include <iterator>
#include <ostream>

#include "interchange/html_page_dump.h"
#include "interchange/html_parser.h"
#include "interchange/page_charset.h"
#include "output/styled_string_writer.h"
#include "tools/bxdb/commands.h"

namespace bxdb {

int HtmlToTextCommand(const Args& args, std::ostream& out, std::ostream& err) {
    std::string path;
    std::string charsetName;
    bool decode = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--charset" && i + 1 < args.size()) {
            decode = true;
            charsetName = args[++i] == "none" ? "" : args[i];
        } else if (path.empty() && args[i].rfind("--", 0) != 0) {
            path = args[i];
        } else {
            err << "usage: bxdb html2text PAGE [--charset NAME]\n";
            return 2;
        }
    }
    if (path.empty()) {
        err << "usage: bxdb html2text PAGE [--charset NAME]\n";
        return 2;
    }
    std::string bytes;
    bool read = false;
    try {
        std::ifstream in(path, std::ios::binary);
        if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        read = in && !in.bad();
    } catch (const std::ios_base::failure&) {
        // A folder opens but cannot be read.
    }
    if (!read) {
        err << "bxdb: cannot read " << path << "\n";
        return 1;
    }
    if (decode) bytes = DecodePageText(bytes, charsetName);

    CStyledStringWriter writer;
    writer.page.font = CFontSpec("Times New Roman", 0, 10);
    writer.font = writer.page.font;
    CString title;
    CString error;
    const bool complete = ConvertHTMLPage(bytes, writer, title, error);
    for (const std::string& line : DumpConvertedPage(title, writer.result, complete, error))
        out << line << "\n";
    return 0;
}

}  // namespace bxdb
