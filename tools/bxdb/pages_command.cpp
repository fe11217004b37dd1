// bxdb pages SCRIPT: the document of a writer script (writer_script.h)
// composed into pages with fixed metrics (every character h / 2 wide, h the
// font's height) on the virtual printer (PDF, Letter, no unprintable
// strips), page by page as the print loop asks for them, each page drawn on
// a recording canvas. Prints per page:
//
//   page K
//   line TOP LEFT "TEXT"      one per line: its top, its first cell's left,
//                             the cells' texts joined by |
//   number LEFT TOP "TEXT"    when the page shows its number: where it lands
//
// and last "pages: N". Coordinates are twips from the paper's top left
// corner. A bad command line or script, margins that leave no text area, or
// a page that cannot be stored: "error: ...", exit 2.

#include <fstream>

#include "output/page_composer.h"
#include "output/page_writer.h"
#include "platform/core/exceptions.h"
#include "platform/core/ui_services.h"
#include "tools/bxdb/db_commands.h"
#include "tools/bxdb/writer_script.h"

namespace bxdb {

namespace {

// Keeps the text of the messages the writer shows.
class CollectingMessageBox : public IMessageBox {
public:
    int Show(const CString& text, UINT, UINT) override {
        messages += text;
        return IDOK;
    }
    CString messages;
};

}  // namespace

int PagesCommand(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << "usage: bxdb pages SCRIPT\n";
        return 2;
    }
    std::ifstream script(args[0], std::ios::binary);
    if (!script) {
        err << "error: cannot read " << args[0] << "\n";
        return 2;
    }
    CPageWriter writer;
    std::vector<Action> actions;
    try {
        ReadWriterScript(script, writer.page, actions);
    } catch (const ScriptError& e) {
        err << "error: " << e.message << "\n";
        return 2;
    }

    CFixedTextMeasurer measurer;
    const CPrinterGeometry printer = VirtualDefaultPrinter();
    const RECT paper = printer.PaperTwips();
    CollectingMessageBox messages;
    IMessageBox* previous = ui::SetMessageBox(&messages);
    try {
        writer.BeginPrinting(measurer, printer);
        CScriptFeed feed(writer, actions);
        writer.SetFeed(&feed);
        for (int n = 1;; ++n) {
            writer.MakePageFinal(n);
            if (writer.IsComplete() && n > writer.PageCount()) break;
            CRecordingCanvas canvas(&measurer);
            writer.DrawPage(n, canvas);
            out << "page " << n << "\n";
            for (const CPageLine& line : writer.Composer().GetPage(n - 1).lines) {
                int left = line.HasCells() ? line.cells[0].rect.left : line.rect.left;
                out << "line " << line.rect.top - paper.top << " " << left - paper.left << " "
                    << QuotedText(JoinedCellTexts(line)) << "\n";
            }
            for (const CCanvasItem& item : canvas.Items()) {
                if (item.kind != CCanvasItem::kTextInRect) continue;
                out << "number " << item.placed.left - paper.left << " " << item.placed.top - paper.top << " "
                    << QuotedText(item.text) << "\n";
            }
        }
        out << "pages: " << writer.PageCount() << "\n";
    } catch (const CUserException&) {
        ui::SetMessageBox(previous);
        err << "error: " << Printable(messages.messages) << "\n";
        return 2;
    } catch (const CException& e) {
        ui::SetMessageBox(previous);
        CString text;
        e.GetErrorMessage(text);
        err << "error: " << Printable(text) << "\n";
        return 2;
    }
    ui::SetMessageBox(previous);
    writer.EndPrinting();
    return 0;
}

}  // namespace bxdb
