// bxprint SCRIPT OUT.pdf: a scripted document printed as a PDF, as the
// program prints: the Qt measurer, the QPainter canvas, the page writer and
// the print loop, on the virtual printer (PDF, Letter, no unprintable gaps).
//
// SCRIPT is the script of `bxdb write` (page, para, font and text lines).
// The document is fed to the page writer as printing asks for pages: each
// page is made final, then drawn, so the tool composes as the print loop
// does. It runs on Qt's offscreen platform unless QT_QPA_PLATFORM names
// another.
//
// Last stdout line "pages: N". A bad command line or script: "error: ..."
// on stderr, exit 2, and OUT is not made. An error while printing is
// reported on stderr, exit 1.
//
// bxprint --preview SCRIPT shows the document in the preview window instead
// (on the display; it composes only the pages it shows).

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QPrinter>

#include "output/page_writer.h"
#include "output/ui/page_preview.h"
#include "output/ui/print_loop.h"
#include "output/ui/printer_setup.h"
#include "output/ui/qt_text_measurer.h"
#include "platform/core/exceptions.h"
#include "platform/core/report.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"
#include "tools/bxdb/writer_script.h"

namespace {

// Messages go to stderr: the tool has no windows.
class StderrMessageBox : public IMessageBox {
public:
    int Show(const CString& text, UINT /*style*/, UINT /*helpId*/) override {
        std::cerr << "error: " << ToUtf8(text) << "\n";
        ++shown;
        return IDOK;
    }
    int shown = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const bool preview = argc == 3 && std::string(argv[1]) == "--preview";
    if (!preview) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: bxprint SCRIPT OUT.pdf | bxprint --preview SCRIPT\n";
        return 2;
    }
    const std::string scriptPath = argv[preview ? 2 : 1];
    const QString outPath = QString::fromLocal8Bit(argv[2]);

    CPageWriter writer;
    std::vector<bxdb::Action> actions;
    {
        std::ifstream script(scriptPath, std::ios::binary);
        if (!script) {
            std::cerr << "error: cannot read " << scriptPath << "\n";
            return 2;
        }
        try {
            bxdb::ReadWriterScript(script, writer.page, actions);
        } catch (const bxdb::ScriptError& e) {
            std::cerr << "error: " << e.message << "\n";
            return 2;
        }
    }

    StderrMessageBox messages;
    IMessageBox* previous = ui::SetMessageBox(&messages);
    QtTextMeasurer measurer;
    bxdb::CScriptFeed feed(writer, actions);
    writer.SetFeed(&feed);
    if (preview) {
        int status = 0;
        try {
            writer.BeginPrinting(measurer, VirtualDefaultPrinter());
            CPagePreviewWidget window(writer, measurer);
            window.setWindowTitle(QString::fromLocal8Bit(argv[2]));
            window.resize(1000, 800);
            window.show();
            status = app.exec();
        } catch (const CException& e) {
            ReportException(e);
            status = 1;
        }
        writer.EndPrinting();
        ui::SetMessageBox(previous);
        return status;
    }
    auto printer = CreateVirtualPrinter(outPath);
    const CPrintResult result = BeginAndPrint(*printer, writer, measurer, [&](const CPrinterGeometry& geometry) {
        writer.BeginPrinting(measurer, geometry);
    });
    const int pages = writer.PageCount();
    writer.EndPrinting();
    ui::SetMessageBox(previous);
    if (result.failed) return 1;
    std::cout << "pages: " << pages << "\n";
    return 0;
}
