#pragma once
// Printing a page source on a QPrinter.
//
// The loop, for n = 1, 2, ...:
//   1. make page n final (this composes only as far as page n);
//   2. stop when the document is complete and n is past its page count;
//   3. start a new sheet (after the first), draw page n.
// So a document of unknown length prints without being composed ahead, and
// no page is drawn before it is final.
//
// An error on the way (a page that cannot be stored or read, a full disk)
// stops printing: it is reported (ReportException), the print job is
// aborted rather than finished with the pages so far, and the result says so.

#include <functional>

#include "output/page_source.h"
#include "output/printer_geometry.h"

class QPrinter;
class QWidget;
class QtTextMeasurer;

struct CPrintResult {
    int pagesPrinted = 0;
    bool cancelled = false;  // the print dialog was cancelled: nothing began
    bool failed = false;     // an error stopped printing (it has been reported)
};

// Prints pages firstPage to lastPage (from 1; lastPage 0: to the end) of
// source on printer, drawing with the fonts of measurer (the one the source
// composes with).
CPrintResult PrintPages(QPrinter& printer, IPageSource& source, QtTextMeasurer& measurer, int firstPage = 1,
                        int lastPage = 0);

// Called with the geometry of the printer chosen, before anything is
// composed: the caller begins composition on it (CPageWriter::BeginPrinting).
// An exception it throws is reported and nothing is printed.
using BeginPrintingFn = std::function<void(const CPrinterGeometry&)>;

// Shows the print dialog on printer; on OK begins composition on the chosen
// printer and prints the range the dialog gives. Cancel prints nothing.
CPrintResult PrintWithDialog(QWidget* parent, QPrinter& printer, IPageSource& source, QtTextMeasurer& measurer,
                             const BeginPrintingFn& begin);

// The same after the dialog was answered: begins composition on printer and
// prints the range printer holds (all pages, or its from and to pages).
CPrintResult BeginAndPrint(QPrinter& printer, IPageSource& source, QtTextMeasurer& measurer,
                           const BeginPrintingFn& begin);
