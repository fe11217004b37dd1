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

#include <memory>

#include <QString>

#include "output/printer_geometry.h"

class QPrinter;

// The virtual printer writing the PDF file pdfPath.
std::unique_ptr<QPrinter> CreateVirtualPrinter(const QString& pdfPath);

// A printer for the system's default printer; null when there is none.
std::unique_ptr<QPrinter> CreateDefaultPrinterDC();

// The system's default printer when there is one, else the virtual printer
// writing pdfPath.
std::unique_ptr<QPrinter> CreateProgramPrinter(const QString& pdfPath);

// The geometry of printer's current page layout: the paint rect (the
// printable area) and the gaps to the full rect (the paper), in device
// pixels at the printer's resolution; its name and the paper's.
CPrinterGeometry PrinterGeometryOf(const QPrinter& printer);
