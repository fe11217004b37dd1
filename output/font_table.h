#pragma once
// The fonts an RTF file's font table lists: the font families of the
// default printer, in the order the system lists them, each with its face
// and its pitch-and-family byte (bits 4-6: 0 nil, 1 roman, 2 swiss,
// 3 modern, 4 script, 5 decor, 6 tech, 7 bidi).
//
// The table comes from an installed provider. Without one the table is
// empty, as on a machine without a printer: the file then names no font and
// the reader's default font shows. The program installs the font database's
// provider (output/ui); tests and bxdb install a fixed table.

#include <vector>

#include "output/font_spec.h"
#include "platform/core/types.h"

// The family numbers of the pitch-and-family byte (bits 4-6).
enum : int {
    kFontFamilyNil = 0,
    kFontFamilyRoman = 1,
    kFontFamilySwiss = 2,
    kFontFamilyModern = 3,
    kFontFamilyScript = 4,
    kFontFamilyDecor = 5,
    kFontFamilyTech = 6,
    kFontFamilyBidi = 7,
};

struct CFontTableEntry {
    CString face;
    BYTE pitchAndFamily = 0;

    // Bits 4-6 of the pitch-and-family byte.
    int Family() const { return (pitchAndFamily >> 4) & 7; }
};

class IFontTableProvider {
public:
    virtual ~IFontTableProvider() = default;
    // The font families in their order. page is the setup of the document
    // being written (a provider may add its face).
    virtual std::vector<CFontTableEntry> ListFonts(const CPageSetup& page) = 0;
};

// A table given whole, listed as it is.
class CFixedFontTable : public IFontTableProvider {
public:
    CFixedFontTable() = default;
    explicit CFixedFontTable(std::vector<CFontTableEntry> entries) : m_entries(std::move(entries)) {}
    std::vector<CFontTableEntry> ListFonts(const CPageSetup&) override { return m_entries; }

private:
    std::vector<CFontTableEntry> m_entries;
};

// An entry of family (kFontFamily...) for a face.
CFontTableEntry MakeFontTableEntry(const char* face, int family);

namespace ui {
// The installed provider; the default lists no fonts.
IFontTableProvider& FontTableProvider();
// Installs one (nullptr for the default); returns the one installed before.
IFontTableProvider* SetFontTableProvider(IFontTableProvider* provider);
}  // namespace ui
