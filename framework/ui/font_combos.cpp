#include "framework/ui/font_combos.h"

#include <QComboBox>
#include <QFontDatabase>

#include "base/font_families.h"
#include "framework/ui/qt_text.h"

namespace {

// QFontDatabase names a family that several foundries make "Family
// [Foundry]"; the program knows fonts by family name alone.
QString PlainFamilyName(const QString& family) {
    const qsizetype bracket = family.indexOf(QLatin1String(" ["));
    return bracket < 0 ? family : family.left(bracket);
}

void FillFamilies(QComboBox& combo, bool scalableOnly, std::size_t maxLength = 0) {
    combo.clear();
    CStringArray families;
    for (const QString& family : QFontDatabase::families()) {
        if (scalableOnly && !QFontDatabase::isScalable(family))
            continue;
        const QString name = PlainFamilyName(family);
        // A face name the program's text cannot hold could not be stored
        // with a record or a style.
        if (!IsRepresentable(name))
            continue;
        if (maxLength != 0 && FromQString(name).size() > maxLength)
            continue;
        if (AddFontFamily(families, FromQString(name)))
            combo.addItem(name);
    }
}

}  // namespace

void FillPrinterFontCombo(QComboBox& combo) {
    // Printing goes through Qt's own font engine, so the printer has the
    // screen's outline fonts; bitmap fonts do not print well and are left out.
    FillFamilies(combo, true);
}

void FillScreenFontCombo(QComboBox& combo) { FillFamilies(combo, false); }

void FillStyledTextFontCombo(QComboBox& combo) { FillFamilies(combo, false, kStyledTextFaceMaxLength); }

void FillFontSizeCombo(QComboBox& combo) {
    combo.clear();
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        combo.addItem(QString::number(size));
}
