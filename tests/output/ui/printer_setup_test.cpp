// The printers pages go to: the virtual PDF printer's sheet and geometry,
// the gaps a page layout with margins gives, and the program's choice of
// printer.

#include "output/ui/printer_setup.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPageLayout>
#include <QPushButton>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

TEST(PrinterSetup, TheVirtualPrinterIsALetterPdfWithoutGaps) {
    auto printer = CreateVirtualPrinter("/tmp/never-written.pdf");
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer->outputFileName(), "/tmp/never-written.pdf");
    const CPrinterGeometry g = PrinterGeometryOf(*printer);
    EXPECT_EQ(g.dpiX, 1200);
    EXPECT_EQ(g.dpiY, 1200);
    // 8.5 x 11 inches, all of it printable.
    EXPECT_EQ(g.horzRes, 10200);
    EXPECT_EQ(g.vertRes, 13200);
    EXPECT_EQ(g.physWidth, 10200);
    EXPECT_EQ(g.physHeight, 13200);
    EXPECT_EQ(g.offsetX, 0);
    EXPECT_EQ(g.offsetY, 0);
    EXPECT_TRUE(g.isPdf);
    EXPECT_EQ(g.paperName, "Letter");
    // The same geometry composition assumes without a printer.
    const CPrinterGeometry virtualPrinter = VirtualDefaultPrinter();
    EXPECT_EQ(g.PrintableTwips(), virtualPrinter.PrintableTwips());
    EXPECT_EQ(g.GapsTwips(), virtualPrinter.GapsTwips());
    EXPECT_EQ(g.PaperTwips(), (RECT{0, 0, 12240, 15840}));
    // The device draws in the same pixels.
    EXPECT_EQ(printer->width(), 10200);
    EXPECT_EQ(printer->height(), 13200);
}

TEST(PrinterSetup, MarginsOfTheLayoutBecomeTheUnprintableGaps) {
    auto printer = CreateVirtualPrinter("/tmp/never-written.pdf");
    // Gaps of a quarter inch left, half an inch top, an eighth right and a
    // quarter bottom (in points: 18, 36, 9, 18).
    ASSERT_TRUE(printer->setPageMargins(QMarginsF(18, 36, 9, 18), QPageLayout::Point));
    const CPrinterGeometry g = PrinterGeometryOf(*printer);
    EXPECT_EQ(g.offsetX, 300);
    EXPECT_EQ(g.offsetY, 600);
    EXPECT_EQ(g.physWidth, 10200);
    EXPECT_EQ(g.physHeight, 13200);
    EXPECT_EQ(g.horzRes, 10200 - 300 - 150);
    EXPECT_EQ(g.vertRes, 13200 - 600 - 300);
    EXPECT_EQ(printer->width(), g.horzRes);
    // In twips: 360, 720, 180 and 360; the paper's corner lies up left of
    // the printable area's.
    EXPECT_EQ(g.GapsTwips(), (CPrinterGaps{360, 720, 180, 360}));
    EXPECT_EQ(g.PaperTwips(), (RECT{-360, -720, 12240 - 360, 15840 - 720}));
}

TEST(PrinterSetup, TheProgramTakesTheDefaultPrinterElseTheVirtualOne) {
    const bool hasDefault = !QPrinterInfo::defaultPrinter().isNull();
    EXPECT_EQ(CreateDefaultPrinterDC() != nullptr, hasDefault);
    auto printer = CreateProgramPrinter("/tmp/never-written.pdf");
    ASSERT_NE(printer, nullptr);
    if (hasDefault) {
        EXPECT_EQ(printer->printerName(), QPrinterInfo::defaultPrinter().printerName());
    } else {
        EXPECT_EQ(printer->outputFormat(), QPrinter::PdfFormat);
        EXPECT_EQ(printer->outputFileName(), "/tmp/never-written.pdf");
    }
}

// Print Setup's choice: later printers start from it; Cancel keeps the one
// before. On a machine without printers the choice is the PDF printer.
TEST(PrinterSetup, PrintSetupsChoiceOfPaperAndOrientationReachesLaterPrintersAndCancelKeepsIt) {
    ForgetPrinterChoice();
    const bool hasDefault = !QPrinterInfo::defaultPrinter().isNull();
    auto choose = [hasDefault](QPageSize::PageSizeId size, QPageLayout::Orientation orientation, bool ok) {
        return RunPrintSetup(nullptr, [&](QPrintDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Print Setup"));
            EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintPageRange));
            int okButtons = 0;
            for (QDialogButtonBox* buttons : dialog.findChildren<QDialogButtonBox*>()) {
                if (QPushButton* button = buttons->button(QDialogButtonBox::Ok)) {
                    EXPECT_EQ(button->text(), QStringLiteral("OK"));
                    ++okButtons;
                }
            }
            EXPECT_EQ(okButtons, 1);
            QPrinter* printer = dialog.printer();
            printer->setPageSize(QPageSize(size));
            printer->setPageOrientation(orientation);
            if (!hasDefault) printer->setOutputFormat(QPrinter::PdfFormat);
            return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    };
    ASSERT_TRUE(choose(QPageSize::A4, QPageLayout::Landscape, true));
    auto printer = CreateProgramPrinter("/tmp/never-written.pdf");
    EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
    if (!hasDefault) {
        EXPECT_EQ(printer->outputFormat(), QPrinter::PdfFormat);
        EXPECT_EQ(printer->outputFileName(), "/tmp/never-written.pdf");
        // The virtual printer keeps its whole sheet printable.
        const CPrinterGeometry g = PrinterGeometryOf(*printer);
        EXPECT_EQ(g.offsetX, 0);
        EXPECT_GT(g.physWidth, g.physHeight);
    }
    EXPECT_FALSE(choose(QPageSize::Legal, QPageLayout::Portrait, false));
    printer = CreateProgramPrinter("/tmp/never-written.pdf");
    EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
    ForgetPrinterChoice();
    printer = CreateProgramPrinter("/tmp/never-written.pdf");
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Portrait);
}

}  // namespace
