/*
 * Prints a page source in one pass, making each page final just before drawing it. PrintWithDialog
 * passes an accepted dialog on to BeginAndPrint, which lets the caller begin composition on the
 * printer's geometry and then hands the page range to PrintPages. A CException thrown on the way
 * is reported and comes back as a result with failed set.
 */
#include "output/ui/print_loop.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "framework/ui/qt_text.h"
#include "output/ui/printer_setup.h"
#include "output/ui/qt_page_canvas.h"
#include "platform/core/report.h"

namespace {

// The job is aborted while the painter is still active: ending the painter first would finish the
// job with the pages drawn so far.
void Abort(QPrinter& printer, QPainter& painter, CPrintResult& result) {
    result.failed = true;
    printer.abort();
    if (painter.isActive()) painter.end();
}

}  // namespace

CPrintResult PrintPages(QPrinter& printer, IPageSource& source, QtTextMeasurer& measurer, int firstPage,
                        int lastPage) {
    CPrintResult result;
    if (firstPage < 1) firstPage = 1;
    QPainter painter;
    try {
        const CPrinterGeometry geometry = PrinterGeometryOf(printer);
        for (int n = firstPage; lastPage == 0 || n <= lastPage; ++n) {
            source.MakePageFinal(n);
            // This test must follow MakePageFinal, which may be what completes the document. With
            // 3 pages and lastPage 0, n = 4 finds the document complete and 4 > 3 ends the loop.
            if (source.IsComplete() && n > source.PageCount()) break;
            // The job begins only once a page to print is known to exist, so a range past the end
            // starts none. begin() opens the first sheet itself; newPage() is for later ones.
            if (!painter.isActive()) {
                if (!painter.begin(&printer)) {
                    CFileException e(CFileException::generic, -1, FromQString(printer.outputFileName()));
                    if (e.m_strFileName.empty()) e.m_strFileName = FromQString(printer.printerName());
                    throw e;
                }
            } else if (!printer.newPage()) {
                CFileException::Throw(CFileException::hardIO, FromQString(printer.outputFileName()));
            }
            // The canvas lives for one turn of the loop, so the painter's state is restored before
            // the next newPage() or end(), also when DrawPage throws.
            QtPageCanvas canvas(painter, measurer, geometry.dpiX, geometry.dpiY);
            source.DrawPage(n, canvas);
            ++result.pagesPrinted;
        }
    } catch (const CException& e) {
        Abort(printer, painter, result);
        ReportException(e);
        return result;
    }
    if (painter.isActive()) painter.end();
    return result;
}

CPrintResult BeginAndPrint(QPrinter& printer, IPageSource& source, QtTextMeasurer& measurer,
                           const BeginPrintingFn& begin) {
    try {
        if (begin) begin(PrinterGeometryOf(printer));
    } catch (const CException& e) {
        ReportException(e);
        CPrintResult result;
        result.failed = true;
        return result;
    }
    int first = 1;
    int last = 0;
    // A from page of 0 means no range was set, so the defaults 1 and 0 print everything.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage();
        last = printer.toPage();
    }
    return PrintPages(printer, source, measurer, first, last);
}

CPrintResult PrintWithDialog(QWidget* parent, QPrinter& printer, IPageSource& source, QtTextMeasurer& measurer,
                             const BeginPrintingFn& begin) {
    QPrintDialog dialog(&printer, parent);
    // The count is not known before composing: any range may be asked for.
    dialog.setMinMax(1, 0xFFFF);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted) {
        CPrintResult result;
        result.cancelled = true;
        return result;
    }
    return BeginAndPrint(printer, source, measurer, begin);
}
