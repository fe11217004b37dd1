#pragma once
// The printers pages are printed on.
//
// - The virtual printer: a PDF file on US Letter with no unprintable gaps
//   (the paint rect is the whole sheet), at 1200 dots an inch: the
//   geometry of VirtualDefaultPrinter. Tests,
//   bxprint and a machine without a printer use it.
// - The system's default printer (through the print system's list), when
//   there is one.
//
// A printer draws in device pixels from the top-left corner of its
// printable area (not full-page mode), as a printer's device context does;
// PrinterGeometryOf gives that area and the gaps around it.

#include <functional>
#include <memory>

#include <QString>

#include "output/printer_geometry.h"

class QPrintDialog;
class QPrinter;
class QWidget;

// The virtual printer writing the PDF file pdfPath.
std::unique_ptr<QPrinter> CreateVirtualPrinter(const QString& pdfPath);

// A printer for the system's default printer; null when there is none.
std::unique_ptr<QPrinter> CreateDefaultPrinterDC();

// The printer Print Setup chose when there is one (its printer, paper and
// orientation), else the system's default printer when there is one, else
// the virtual printer writing pdfPath. A chosen printer that has gone since
// gives the default one with the chosen paper and orientation.
std::unique_ptr<QPrinter> CreateProgramPrinter(const QString& pdfPath);

// Print Setup (the File menu's 57606): the print dialog on the program's
// printer, for choosing only (no page range, nothing printed). OK keeps the
// choice for the program's life: later printers start from it; Cancel keeps
// the previous one. exec runs the dialog (tests answer it; empty: modal).
// True on OK.
using PrintSetupExec = std::function<int(QPrintDialog& dialog)>;
bool RunPrintSetup(QWidget* parent, const PrintSetupExec& exec = {});
// Forgets the choice (tests).
void ForgetPrinterChoice();

// The geometry of printer's current page layout: the paint rect (the
// printable area) and the gaps to the full rect (the paper), in device
// pixels at the printer's resolution; its name and the paper's.
CPrinterGeometry PrinterGeometryOf(const QPrinter& printer);
