#pragma once
// What the Subject Fields and Subject Terms dialogs share: their column of
// buttons (OK, the default; Cancel; Help, not available; Select All; Select
// None) and their modal run, centred on the parent.

#include <functional>

#include "platform/core/types.h"

class QDialog;
class QDialogButtonBox;
class QLabel;
class QPushButton;

struct SubjectDialogButtons {
    QDialogButtonBox* box = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* selectAll = nullptr;
    QPushButton* selectNone = nullptr;
};

// Makes the buttons with the given control ids as object names; OK accepts
// and Cancel rejects the dialog.
SubjectDialogButtons AddSubjectDialogButtons(QDialog& dialog, int helpId, int selectAllId, int selectNoneId);

// Sizes dialog, centres it on its parent (or the screen) and runs it
// modally, or through exec (tests) when given; true when accepted.
bool RunSubjectDialog(QDialog& dialog, const std::function<int()>& exec);

// The count label formatted from format (one "%d" or "%ld") with count, and
// OK enabled only while count is above 0.
void ShowSelectedCount(QLabel& label, QPushButton& ok, const CString& format, long count);
