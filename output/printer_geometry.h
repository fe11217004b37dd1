#pragma once
// What page composition needs to know of a printer: its resolution, the
// printable area and where that lies on the paper, in device units. The
// window layer fills it from the printer's page layout (the paint rectangle
// and its gaps to the full page); CI, bxdb and bxprint use the virtual
// default printer below.
//
// Page coordinates are twips from the printable area's top left corner, so
// the paper's own corner lies at (-gap left, -gap top).

#include "output/page_rect.h"
#include "platform/core/types.h"

// The four unprintable strips between the paper's edges and the printable
// area, in twips.
struct CPrinterGaps {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const CPrinterGaps&) const = default;
};

struct CPrinterGeometry {
    CString name;          // shown to the user ("PDF" for the virtual printer)
    CString paperName;     // "Letter", "A4", ...
    bool isPdf = false;    // writes a PDF file instead of printing
    int dpiX = 1200;       // device units per inch (LOGPIXELSX, LOGPIXELSY)
    int dpiY = 1200;
    int horzRes = 0;       // printable area in device units (HORZRES, VERTRES)
    int vertRes = 0;
    int offsetX = 0;       // printable area's corner from the paper's
    int offsetY = 0;       // (GETPRINTINGOFFSET), device units
    int physWidth = 0;     // the whole paper (GETPHYSPAGESIZE), device units
    int physHeight = 0;

    // Device units to twips (rounded to the nearest twip).
    int ToTwipsX(int deviceUnits) const;
    int ToTwipsY(int deviceUnits) const;
    // (0, 0, HORZRES, VERTRES) in twips.
    RECT PrintableTwips() const;
    // The unprintable strips: left ox, top oy, right physical width -
    // HORZRES - ox, bottom physical height - VERTRES - oy, in twips.
    CPrinterGaps GapsTwips() const;
    // The whole paper in page coordinates.
    RECT PaperTwips() const;
};

// A PDF printer on Letter paper (8.5 x 11 inches, 12240 x 15840 twips) at
// 1200 dpi with no unprintable strips: the printer of CI and of a machine
// without a printer.
CPrinterGeometry VirtualDefaultPrinter();
