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
// bxprint --db DB STYLE OUT.pdf prints the bibliography of every record of
// the database (opened read-only) through the program's print view: STYLE
// is read as the preview's style combo reads its text (a name below the
// Styles folder beside the tool, ".bos" added; an absolute path as it is),
// the settings are the defaults with the style's reference-list layout, and
// each page is composed only as far as it is printed.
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

#include "base/path_parts.h"
#include "bibliography/bibliography_settings.h"
#include "bibliography/database_bibliography_document.h"
#include "bibliography/ui/bibliography_preview.h"
#include "formatting/output_style_doc.h"
#include "framework/file_locations.h"
#include "framework/file_locations_display.h"
#include "output/page_writer.h"
#include "output/ui/page_preview.h"
#include "output/ui/print_loop.h"
#include "output/ui/printer_setup.h"
#include "output/ui/qt_text_measurer.h"
#include "platform/core/exceptions.h"
#include "platform/core/report.h"
#include "platform/core/ui_services.h"
#include "platform/core/utf8.h"
#include "storage/db/db_database.h"
#include "tools/bxdb/db_commands.h"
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

// bxprint --db DB STYLE OUT.pdf.
int PrintDatabase(const std::string& dbPath, const std::string& styleText, const QString& outPath) {
    StderrMessageBox messages;
    IMessageBox* previous = ui::SetMessageBox(&messages);
    struct Restore {
        IMessageBox* previous;
        ~Restore() { ui::SetMessageBox(previous); }
    } restore{previous};
    std::unique_ptr<DBDatabase> db = bxdb::OpenDatabase(dbPath, false, std::cerr);
    if (!db)
        return 2;
    CBibliographySettings settings;
    settings.m_strStylePath = ExpandPath(styleText, GetProgramFolder() + "Styles/", ".bos");
    {
        COutputStyleDoc style;
        style.m_bAutoDelete = false;
        if (!style.OpenFile(settings.m_strStylePath, kOpenNoWindow | kOpenReadOnly)) {
            std::cerr << "error: cannot open " << settings.m_strStylePath << "\n";
            return 2;
        }
        settings.m_refList = style.m_refListSettings;
        style.OnCloseDocument();
    }
    CDatabaseBibliographyDocument document(*db);
    if (!document.BuildSort(settings.m_refList.m_nOrder)) {
        std::cerr << "error: the sort was not built\n";
        return 2;
    }
    auto printer = CreateVirtualPrinter(outPath);
    const CPrintResult result = PrintBibliography(document, db->GetAllRecords(), settings, *printer);
    if (result.failed)
        return 1;
    std::cout << "pages: " << result.pagesPrinted << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--db") {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        QApplication app(argc, argv);
        return PrintDatabase(argv[2], argv[3], QString::fromLocal8Bit(argv[4]));
    }
    const bool preview = argc == 3 && std::string(argv[1]) == "--preview";
    if (!preview) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: bxprint SCRIPT OUT.pdf | bxprint --preview SCRIPT | bxprint --db DB STYLE OUT.pdf\n";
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
