// bxfetch URL OUT: downloads a page as a web-page record does and writes
// its text (Windows-1252, as the record's page file holds it) to OUT.
// Prints "content-type: TYPE", "charset: NAME" and "bytes: N" and exits 0;
// on a failure prints "error: TEXT" on standard error, writes no OUT and
// exits 1.

#include <QCoreApplication>
#include <cstdio>
#include <fstream>
#include <string>

#include "interchange/ui/web/qt_web_page_source.h"
#include "platform/core/utf8.h"

namespace {

int Failed(const CString& text) {
    std::fprintf(stderr, "error: %s\n", ToUtf8(text).c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bxfetch URL OUT\n");
        return 2;
    }
    const std::string out = argv[2];
    CQtWebPageSource source;
    CString text;
    CString error;
    if (!DownloadWebPage(source, FromUtf8(argv[1]), nullptr, text, error)) return Failed(error);
    {
        std::ofstream file(out, std::ios::binary | std::ios::trunc);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        file.close();
        if (!file) {
            std::remove(out.c_str());
            return Failed("The page could not be written to " + FromUtf8(out) + ".");
        }
    }
    std::printf("content-type: %s\ncharset: %s\nbytes: %zu\n", source.GetContentType().c_str(),
                source.GetCharset().c_str(), text.size());
    return 0;
}
