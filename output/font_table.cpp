/*
 * Keeps one program-wide pointer to the font table provider, which the two ui functions read and
 * swap without ever deleting it.
 */
#include "output/font_table.h"

CFontTableEntry MakeFontTableEntry(const char* face, int family) {
    CFontTableEntry entry;
    entry.face = face;
    // Family 2 gives 0x20; the low four bits stay 0.
    entry.pitchAndFamily = static_cast<BYTE>((family & 7) << 4);
    return entry;
}

namespace {

IFontTableProvider*& InstalledProvider() {
    static IFontTableProvider* installed = nullptr;
    return installed;
}

}  // namespace

namespace ui {

IFontTableProvider& FontTableProvider() {
    static CFixedFontTable none;
    IFontTableProvider* installed = InstalledProvider();
    return installed != nullptr ? *installed : none;
}

IFontTableProvider* SetFontTableProvider(IFontTableProvider* provider) {
    // Read before it is overwritten, so the caller can put it back later.
    IFontTableProvider* previous = InstalledProvider();
    InstalledProvider() = provider;
    return previous;
}

}  // namespace ui
