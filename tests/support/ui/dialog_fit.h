#pragma once
// What a dialog sized by its layout shows: every control has the room its
// content needs, and the window is exactly as large as its layout asks.

#include <QWidget>

namespace bxtest {

// Fails the running test for each visible control of window whose content
// is cut: a combo box whose edit field is narrower than its widest item, a
// label narrower than its text (or, when it wraps, lower than its wrapped
// text). what names the window in the messages.
void ExpectNothingClipped(QWidget& window, const char* what);

// Fails the running test unless window is at its layout's size and the
// user cannot resize it.
void ExpectSizedByLayout(QWidget& window, const char* what);

}  // namespace bxtest
