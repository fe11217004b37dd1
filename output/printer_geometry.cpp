/*
 * Converts a printer's device units to twips and derives from them the printable area, the strips
 * around it and the whole paper, with the printable corner as origin.
 */
#include "output/printer_geometry.h"

#include <cstdint>

namespace {

int ToTwips(int deviceUnits, int dpi) {
    if (dpi <= 0) return 0;
    // Widened to 64 bits because the product passes the int range above 1491308 units.
    std::int64_t scaled = static_cast<std::int64_t>(deviceUnits) * 1440;
    std::int64_t half = dpi / 2;
    // Halves round away from zero, alike for both signs: at 300 dpi, 1 unit is 4.8 twips and gives
    // 5, and -1 gives -5.
    return static_cast<int>(scaled >= 0 ? (scaled + half) / dpi : -((-scaled + half) / dpi));
}

}  // namespace

int CPrinterGeometry::ToTwipsX(int deviceUnits) const { return ToTwips(deviceUnits, dpiX); }
int CPrinterGeometry::ToTwipsY(int deviceUnits) const { return ToTwips(deviceUnits, dpiY); }

RECT CPrinterGeometry::PrintableTwips() const {
    return RECT{0, 0, ToTwipsX(horzRes), ToTwipsY(vertRes)};
}

CPrinterGaps CPrinterGeometry::GapsTwips() const {
    // Each strip is rounded by itself, so the paper built from them can differ by a twip or so
    // from its directly converted size.
    return CPrinterGaps{ToTwipsX(offsetX), ToTwipsY(offsetY), ToTwipsX(physWidth - horzRes - offsetX),
                        ToTwipsY(physHeight - vertRes - offsetY)};
}

RECT CPrinterGeometry::PaperTwips() const {
    RECT printable = PrintableTwips();
    CPrinterGaps gaps = GapsTwips();
    return RECT{-gaps.left, -gaps.top, printable.right + gaps.right, printable.bottom + gaps.bottom};
}

CPrinterGeometry VirtualDefaultPrinter() {
    CPrinterGeometry printer;
    printer.name = "PDF";
    printer.paperName = "Letter";
    printer.isPdf = true;
    printer.dpiX = printer.dpiY = 1200;
    printer.horzRes = printer.physWidth = 10200;   // 8.5 inches
    printer.vertRes = printer.physHeight = 13200;  // 11 inches
    printer.offsetX = printer.offsetY = 0;
    return printer;
}
