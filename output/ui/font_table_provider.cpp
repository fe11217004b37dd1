/*
 * Builds the font table from the installed families, sorting each into a family by pitch first and
 * by words in its name second. The page setup's face is appended if no listed entry matches it.
 * The scope object swaps the provider in and puts the former one back.
 */
#include "output/ui/font_table_provider.h"

#include <QFontDatabase>
#include <QStringList>

#include "framework/ui/qt_text.h"
#include "platform/core/charset.h"

namespace {

// Only A to Z are lowered, and only in the face, so the word must be given in lower case.
bool Contains(const CString& face, const char* word) {
    CString lower;
    for (char c : face) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower.find(word) != CString::npos;
}

}  // namespace

// Fixed-pitch words are tried first: "DejaVu Sans Mono" also contains "dejavu sans" but must come
// out as modern.
int QtFontTableProvider::FamilyOfName(const CString& face) {
    static const char* const kSerif[] = {"times", "georgia", "garamond", "palatino", "cambria",
                                         "book antiqua", "century", "serif"};
    static const char* const kSans[] = {"arial", "helvetica", "verdana", "tahoma", "calibri",
                                        "segoe", "dejavu sans", "sans"};
    static const char* const kFixed[] = {"courier", "mono", "consolas"};
    for (const char* word : kFixed) {
        if (Contains(face, word)) return kFontFamilyModern;
    }
    // "Sans Serif" names contain both words: sans is asked first.
    for (const char* word : kSans) {
        if (Contains(face, word)) return kFontFamilySwiss;
    }
    for (const char* word : kSerif) {
        if (Contains(face, word)) return kFontFamilyRoman;
    }
    return kFontFamilyNil;
}

std::vector<CFontTableEntry> QtFontTableProvider::ListFonts(const CPageSetup& page) {
    std::vector<CFontTableEntry> table;
    bool hasPageFace = false;
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families) {
        // A face the program's text cannot hold, or longer than a font's
        // face, could never be asked for by name.
        if (!IsRepresentable(family)) continue;
        CString face = FromQString(family);
        // A face of exactly kFaceSize bytes is skipped too, since it would leave no room for the
        // NUL.
        if (face.empty() || face.size() >= static_cast<std::size_t>(CFontSpec::kFaceSize)) continue;
        int kind = QFontDatabase::isFixedPitch(family) ? kFontFamilyModern : FamilyOfName(face);
        table.push_back(MakeFontTableEntry(face.c_str(), kind));
        // This is reached only by faces that were listed, so a page face skipped above is still
        // appended below.
        if (charset::CompareNoCase(face.c_str(), page.font.face) == 0) hasPageFace = true;
    }
    if (!hasPageFace && page.font.face[0] != '\0') {
        table.push_back(MakeFontTableEntry(page.font.face, FamilyOfName(page.font.face)));
    }
    return table;
}

// m_provider is declared before m_previous and so exists when its address is handed over.
QtFontTableProviderScope::QtFontTableProviderScope()
    : m_previous(ui::SetFontTableProvider(&m_provider)) {}

// Scopes must end in the reverse order of their creation, or a provider already gone could be put
// back.
QtFontTableProviderScope::~QtFontTableProviderScope() { ui::SetFontTableProvider(m_previous); }
