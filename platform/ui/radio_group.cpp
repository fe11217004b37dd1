#include "platform/ui/radio_group.h"

#include <QAbstractButton>
#include <QButtonGroup>

int RadioIndex(const QButtonGroup& group) { return group.checkedId(); }

void SetRadioIndex(QButtonGroup& group, int index) {
    if (QAbstractButton* button = group.button(index)) {
        button->setChecked(true);
        return;
    }
    // None checked: an exclusive group keeps one, so let go for a moment.
    group.setExclusive(false);
    for (QAbstractButton* button : group.buttons()) button->setChecked(false);
    group.setExclusive(true);
}
