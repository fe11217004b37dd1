/*
 * Each function tries the widget against the supported classes by qobject_cast and uses the first
 * match. Text crosses between CString and QString as UTF-8 through the two helpers, except for the
 * styled control, which takes and gives CString directly. A null widget fails every cast, so it
 * falls through like an unsupported one.
 */
#include "platform/ui/widget_text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "platform/core/utf8.h"
#include "platform/ui/styled_text_control.h"

namespace {

QString ToQ(const CString& text) { return QString::fromStdString(ToUtf8(text)); }

CString FromQ(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // The length is passed along, so the text does not end at an embedded zero character.
    return FromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

}  // namespace

CString GetWidgetText(QWidget* w) {
    // Tested first so that the control's own GetText answers, even if a later cast would match it
    // too.
    if (auto* styled = qobject_cast<CStyledTextControl*>(w)) return styled->GetText();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return FromQ(edit->text());
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return FromQ(plain->toPlainText());
    if (auto* rich = qobject_cast<QTextEdit*>(w)) return FromQ(rich->toPlainText());
    if (auto* combo = qobject_cast<QComboBox*>(w)) return FromQ(combo->currentText());
    if (auto* label = qobject_cast<QLabel*>(w)) return FromQ(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return FromQ(button->text());
    return {};
}

void SetWidgetText(QWidget* w, const CString& text) {
    if (auto* styled = qobject_cast<CStyledTextControl*>(w)) {
        // The scope lives until the return, so it spans both the deletion and the insertion.
        CStyledTextControl::LoadScope load(*styled);
        // Emptying the control first makes position 0 the right place for the whole new text.
        styled->DeleteRange(0, styled->GetTextLength());
        styled->InsertText(text, 0);
        return;
    }
    const QString q = ToQ(text);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(q);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->setPlainText(q);
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        rich->setPlainText(q);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // An editable box shows the text; a drop-down list selects the item
        // with that text, or nothing.
        if (combo->isEditable())
            combo->setEditText(q);
        else
            combo->setCurrentIndex(combo->findText(q, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(q);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(q);
    }
}

CStringArray GetWidgetItems(QWidget* w) {
    CStringArray items;
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        for (int i = 0; i < list->count(); ++i) items.push_back(FromQ(list->item(i)->text()));
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        for (int i = 0; i < combo->count(); ++i) items.push_back(FromQ(combo->itemText(i)));
    }
    return items;
}

void SetWidgetItems(QWidget* w, const CStringArray& items) {
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        list->clear();
        for (const CString& item : items) list->addItem(ToQ(item));
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // Clearing also drops the current selection, so fill the items before SetWidgetText picks
        // one: findText gives -1 for an item not yet added, which selects nothing.
        combo->clear();
        for (const CString& item : items) combo->addItem(ToQ(item));
    }
}
