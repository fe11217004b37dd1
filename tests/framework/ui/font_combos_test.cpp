/*
 * Fills real combo boxes and compares their items with lists that are fixed, or worked out from
 * the fonts Qt reports on the machine. Most combos start with a stale item, which shows that a
 * font or size fill empties the box first, while the fill from a string resource appends. The
 * styled text list is checked against the screen list, so it depends on that fill being right.
 */
#include "framework/ui/font_combos.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QSet>
#include <gtest/gtest.h>

#include "framework/ui/string_lists_ui.h"

namespace {

QStringList Items(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

TEST(FillFontSizeCombo, SixteenSizesInOrderAfterEmptying) {
    QComboBox combo;
    combo.addItem("stale");
    FillFontSizeCombo(combo);
    FillFontSizeCombo(combo);  // a second fill does not add to the first
    EXPECT_EQ(Items(combo), QStringList({"8", "9", "10", "11", "12", "14", "16", "18", "20", "22",
                                         "24", "26", "28", "36", "48", "72"}));
}

TEST(FillFontCombos, EachFamilyOnceByWholeName) {
    for (auto fill : {&FillScreenFontCombo, &FillPrinterFontCombo}) {
        QComboBox combo;
        combo.addItem("stale");
        fill(combo);
        const QStringList items = Items(combo);
        // On a machine without fonts both sides are empty and the test still holds.
        EXPECT_EQ(items.isEmpty(), QFontDatabase::families().isEmpty());
        EXPECT_FALSE(items.contains("stale"));
        QSet<QString> seen;
        for (const QString& item : items) {
            EXPECT_FALSE(seen.contains(item.toCaseFolded())) << item.toStdString();
            seen.insert(item.toCaseFolded());
            EXPECT_FALSE(item.contains(" [")) << item.toStdString();  // no foundry suffix
        }
        // Every family that Qt lists (by name alone) is there, unless it is a
        // bitmap family in the printer list.
        for (const QString& family : QFontDatabase::families()) {
            // Qt may add the foundry to a family name: "Courier [Adobe]" is looked up as
            // "Courier".
            const QString name = family.section(" [", 0, 0);
            if (fill == &FillPrinterFontCombo && !QFontDatabase::isScalable(family))
                continue;
            bool found = false;
            for (const QString& item : items)
                found = found || item.compare(name, Qt::CaseInsensitive) == 0;
            // The two encodings differ as soon as a name has a character outside ASCII, so such a
            // family may be absent without failing the test.
            EXPECT_TRUE(found || name.toLatin1() != name.toUtf8()) << name.toStdString();
        }
    }
}

TEST(FillComboBoxFromString, AddsTheLinesOfTheString) {
    QComboBox combo;
    FillComboBoxFromString(combo, 5163);
    // The placeholder stays as written, since the lines are added without formatting.
    EXPECT_EQ(Items(combo), QStringList({"One record changed.", "%ld records changed."}));
    FillComboBoxFromString(combo, 64999);  // missing: nothing added
    EXPECT_EQ(combo.count(), 2);
}

}  // namespace

namespace {

TEST(StyledTextFontCombo, TheScreenFacesThatFitAStyleRun) {
    QComboBox screen;
    FillScreenFontCombo(screen);
    QComboBox styled;
    styled.addItem("stale");
    FillStyledTextFontCombo(styled);
    QStringList expected;
    for (const QString& item : Items(screen)) {
        // The limit is counted in Latin-1 bytes, and a name of exactly the maximum length is still
        // kept.
        if (item.toLatin1().size() <= static_cast<qsizetype>(kStyledTextFaceMaxLength)) expected << item;
    }
    EXPECT_EQ(Items(styled), expected);
}

}  // namespace
