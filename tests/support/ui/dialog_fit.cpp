/*
 * Checks a laid-out window by comparing the space its widgets have with the space their font
 * metrics and size hints ask for. The checks are non-fatal, so one run reports every mismatch
 * found. The window must be shown first, because invisible combo boxes and labels are skipped.
 */
#include "tests/support/ui/dialog_fit.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>

namespace bxtest {

namespace {

// The part of a combo box that shows the current item.
int EditFieldWidth(const QComboBox& combo) {
    // The style works out the edit field from this option, so editability and frame must match the
    // real combo box.
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.frame = combo.hasFrame();
    return combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo).width();
}

}  // namespace

void ExpectNothingClipped(QWidget& window, const char* what) {
    for (QComboBox* combo : window.findChildren<QComboBox*>()) {
        if (!combo->isVisible() || combo->isEditable()) continue;  // an edit field scrolls its text
        // Stays 0 for a combo box without items, which then needs no room for text.
        int widest = 0;
        QString widestText;
        for (int i = 0; i < combo->count(); ++i) {
            const int width = combo->fontMetrics().horizontalAdvance(combo->itemText(i));
            if (width > widest) {
                widest = width;
                widestText = combo->itemText(i);
            }
        }
        EXPECT_GE(EditFieldWidth(*combo), widest)
            << what << ": combo " << combo->objectName().toStdString() << " cuts \"" << widestText.toStdString() << "\"";
    }
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) continue;
        // Outside plain text an ampersand is taken as a shortcut mark and not measured: "&Name" is
        // measured as "Name".
        const QString text = label->textFormat() == Qt::PlainText ? label->text() : QString(label->text()).remove('&');
        const QMargins margins = label->contentsMargins();
        const int inner = label->width() - margins.left() - margins.right();
        if (label->wordWrap()) {
            // heightForWidth gets the full label width, not the inner width used for a single
            // line.
            EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                << what << ": label \"" << text.toStdString() << "\" cut below";
        } else {
            EXPECT_GE(inner, label->fontMetrics().horizontalAdvance(text))
                << what << ": label \"" << text.toStdString() << "\" cut";
        }
    }
}

void ExpectSizedByLayout(QWidget& window, const char* what) {
    EXPECT_EQ(window.size(), window.sizeHint()) << what;
    // Equal minimum and maximum sizes are what fixes a window's size.
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << what << ": the user can resize it";
}

}  // namespace bxtest
