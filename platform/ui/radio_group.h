#pragma once
// A group of radio buttons as one index, the way dialog data exchange sees
// it: the id of the checked button, or -1 when none is checked.

class QButtonGroup;

int RadioIndex(const QButtonGroup& group);
// Checks the button of id index; any other index leaves none checked.
void SetRadioIndex(QButtonGroup& group, int index);
