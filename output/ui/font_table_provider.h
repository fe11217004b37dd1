#pragma once
// The font table of RTF files on Qt: the font database's families in its
// order. Each gets the family its pitch and name tell: fixed pitch modern,
// known serif faces roman, known sans-serif faces swiss, others nil. The page
// setup's face is added at the end when the database lacks it (fontconfig
// lists the faces it substitutes for, not always the names documents ask
// for), so the file still names the document's font.

#include "output/font_table.h"

class QtFontTableProvider : public IFontTableProvider {
public:
    std::vector<CFontTableEntry> ListFonts(const CPageSetup& page) override;

    // The family (kFontFamily...) of a face the database may not know.
    static int FamilyOfName(const CString& face);
};

// Installs a QtFontTableProvider for its lifetime.
class QtFontTableProviderScope {
public:
    QtFontTableProviderScope();
    ~QtFontTableProviderScope();
    QtFontTableProviderScope(const QtFontTableProviderScope&) = delete;
    QtFontTableProviderScope& operator=(const QtFontTableProviderScope&) = delete;

private:
    QtFontTableProvider m_provider;
    IFontTableProvider* m_previous;
};
