/*
 * Makes the program's printers and describes their page geometry. The last accepted Print Setup is
 * held in one value for the whole process: RunPrintSetup writes it, CreateProgramPrinter reads it
 * and ForgetPrinterChoice empties it. PrinterGeometryOf turns a printer's current layout into the
 * numbers pages are composed and drawn on.
 */
#include "output/ui/printer_setup.h"

#include <QDialogButtonBox>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include <optional>

#include "framework/ui/qt_text.h"

namespace {

// On Letter, 8.5 x 11 inches, this gives a sheet of 10200 x 13200 dots.
constexpr int kVirtualPrinterDpi = 1200;

// What Print Setup chose: the printer's name ("" for the virtual PDF
// printer), the paper and the orientation.
struct CPrinterChoice {
    QString printerName;
    QPageSize pageSize;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

// An empty optional means no setup was accepted yet. That differs from a choice with an empty
// printer name, which stands for PDF, and CreateProgramPrinter treats the two differently.
std::optional<CPrinterChoice>& Choice() {
    static std::optional<CPrinterChoice> choice;
    return choice;
}

// A page size that is not valid is passed over, so the printer keeps its own paper; the
// orientation is set in either case.
void ApplyPaper(QPrinter& printer, const CPrinterChoice& choice) {
    if (choice.pageSize.isValid()) printer.setPageSize(choice.pageSize);
    printer.setPageOrientation(choice.orientation);
}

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
    const std::optional<CPrinterChoice>& choice = Choice();
    std::unique_ptr<QPrinter> printer;
    if (choice && !choice->printerName.isEmpty()) {
        // The name is looked up again each time, because the printer may have been removed since
        // it was chosen; a null info leaves printer empty for the fallbacks below.
        const QPrinterInfo info = QPrinterInfo::printerInfo(choice->printerName);
        if (!info.isNull()) {
            printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
            printer->setFullPage(false);
        }
    }
    // The default printer is tried when nothing was chosen or the chosen printer is gone. A
    // deliberate PDF choice skips it and goes straight to the virtual printer.
    if (!printer && !(choice && choice->printerName.isEmpty())) printer = CreateDefaultPrinterDC();
    if (!printer) printer = CreateVirtualPrinter(pdfPath);
    // This comes last so that the chosen paper also replaces the Letter sheet of the virtual
    // printer.
    if (choice) ApplyPaper(*printer, *choice);
    return printer;
}

bool RunPrintSetup(QWidget* parent, const PrintSetupExec& exec) {
    // The dialog's PDF choice writes nowhere until something is printed.
    std::unique_ptr<QPrinter> printer = CreateProgramPrinter(QString());
    // The dialog changes this printer object directly, so the choice is read back from printer
    // afterwards, and printer must outlive the dialog.
    QPrintDialog dialog(printer.get(), parent);
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    // Choosing prints nothing: the dialog's Print button says OK.
    for (QDialogButtonBox* buttons : dialog.findChildren<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
    const int answer = exec ? exec(dialog) : dialog.exec();
    // Leaving before Choice() is assigned keeps the earlier choice on Cancel.
    if (answer != QDialog::Accepted) return false;
    CPrinterChoice choice;
    // The name stays empty for PDF output, which is the mark CreateProgramPrinter looks for.
    if (printer->outputFormat() != QPrinter::PdfFormat) choice.printerName = printer->printerName();
    choice.pageSize = printer->pageLayout().pageSize();
    choice.orientation = printer->pageLayout().orientation();
    Choice() = choice;
    return true;
}

void ForgetPrinterChoice() { Choice().reset(); }

// Both rects are taken at the same resolution, so their differences are device pixels. A sheet
// 5100 wide with gaps of 100 on each side gives physWidth 5100, offsetX 100 and horzRes 4900.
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
