#include "output/ui/printer_setup.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "framework/ui/qt_text.h"

namespace {

constexpr int kVirtualPrinterDpi = 1200;

}  // namespace

std::unique_ptr<QPrinter> CreateVirtualPrinter(const QString& pdfPath) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setResolution(kVirtualPrinterDpi);
    printer->setFullPage(false);
    // Margins of zero: the paint rect is the whole sheet. The layout must
    // allow them (a page layout's minimum margins are zero for PDF).
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                       QPageLayout::Point, QMarginsF(0, 0, 0, 0)));
    printer->setOutputFileName(pdfPath);
    return printer;
}

std::unique_ptr<QPrinter> CreateDefaultPrinterDC() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->setFullPage(false);
    return printer;
}

std::unique_ptr<QPrinter> CreateProgramPrinter(const QString& pdfPath) {
    if (auto printer = CreateDefaultPrinterDC()) return printer;
    return CreateVirtualPrinter(pdfPath);
}

CPrinterGeometry PrinterGeometryOf(const QPrinter& printer) {
    const int dpi = printer.resolution();
    const QPageLayout layout = printer.pageLayout();
    const QRect paint = layout.paintRectPixels(dpi);
    const QRect full = layout.fullRectPixels(dpi);
    CPrinterGeometry g;
    g.isPdf = printer.outputFormat() == QPrinter::PdfFormat;
    g.name = g.isPdf ? CString("PDF") : FromQString(printer.printerName());
    g.paperName = FromQString(layout.pageSize().key());
    g.dpiX = dpi;
    g.dpiY = dpi;
    g.horzRes = paint.width();
    g.vertRes = paint.height();
    g.offsetX = paint.left() - full.left();
    g.offsetY = paint.top() - full.top();
    g.physWidth = full.width();
    g.physHeight = full.height();
    return g;
}
