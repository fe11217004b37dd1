// The font table of RTF files from the font database: its families in its
// order with their families, and the page face added when it is missing.

#include "output/ui/font_table_provider.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QStringList>

#include "framework/ui/qt_text.h"

namespace {

TEST(QtFontTableProvider, NamesGiveTheirFamilies) {
    struct Case {
        const char* face;
        int family;
    };
    const Case cases[] = {
        {"Times New Roman", kFontFamilyRoman}, {"Liberation Serif", kFontFamilyRoman},
        {"Arial", kFontFamilySwiss},           {"DejaVu Sans", kFontFamilySwiss},
        {"Microsoft Sans Serif", kFontFamilySwiss}, {"Courier New", kFontFamilyModern},
        {"DejaVu Sans Mono", kFontFamilyModern}, {"Symbol", kFontFamilyNil},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QtFontTableProvider::FamilyOfName(c.face), c.family) << c.face;
    }
}

TEST(QtFontTableProvider, ListsTheDatabaseAndAddsAMissingPageFaceOnce) {
    QtFontTableProvider provider;
    CPageSetup page;
    page.font.SetFace("No Such Face Times");
    std::vector<CFontTableEntry> table = provider.ListFonts(page);
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table.back().face, "No Such Face Times");
    EXPECT_EQ(table.back().Family(), kFontFamilyRoman);

    // A face the database lists is not added again, and the order is the database's.
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    CString first = FromQString(families.front());
    page.font.SetFace(first.c_str());
    std::vector<CFontTableEntry> listed = provider.ListFonts(page);
    EXPECT_EQ(listed.size() + 1, table.size());
    EXPECT_EQ(listed.front().face, first);
    int count = 0;
    for (const CFontTableEntry& e : listed) count += e.face == first ? 1 : 0;
    EXPECT_EQ(count, 1);
}

TEST(QtFontTableProvider, TheScopeInstallsItForTheRtfWriter) {
    IFontTableProvider* before = &ui::FontTableProvider();
    {
        QtFontTableProviderScope scope;
        EXPECT_NE(dynamic_cast<QtFontTableProvider*>(&ui::FontTableProvider()), nullptr);
    }
    EXPECT_EQ(&ui::FontTableProvider(), before);
}

}  // namespace
