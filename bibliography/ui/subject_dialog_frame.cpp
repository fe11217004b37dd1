/*
 * Supplies the button column, the modal run and the count display used by the subject dialogs. A
 * dialog adds the buttons while it is being built, connects the two selection buttons itself, and
 * later calls the run function.
 */
#include "bibliography/ui/subject_dialog_frame.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QScreen>
#include <cstdio>

SubjectDialogButtons AddSubjectDialogButtons(QDialog& dialog, int helpId, int selectAllId, int selectNoneId) {
    SubjectDialogButtons b;
    b.box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, &dialog);
    b.ok = b.box->button(QDialogButtonBox::Ok);
    b.ok->setObjectName(QStringLiteral("1"));
    b.ok->setDefault(true);
    b.box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    auto* help = new QPushButton(QStringLiteral("&Help"), &dialog);
    help->setObjectName(QString::number(helpId));
    help->setEnabled(false);
    b.selectAll = new QPushButton(QStringLiteral("Select &All"), &dialog);
    b.selectAll->setObjectName(QString::number(selectAllId));
    b.selectNone = new QPushButton(QStringLiteral("Select &None"), &dialog);
    b.selectNone->setObjectName(QString::number(selectNoneId));
    b.box->addButton(help, QDialogButtonBox::HelpRole);
    // Action-role buttons emit neither accepted nor rejected, so pressing them leaves the dialog
    // open.
    b.box->addButton(b.selectAll, QDialogButtonBox::ActionRole);
    b.box->addButton(b.selectNone, QDialogButtonBox::ActionRole);
    QObject::connect(b.box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(b.box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return b;
}

bool RunSubjectDialog(QDialog& dialog, const std::function<int()>& exec) {
    // The size must be settled first, because the centring below uses the dialog's rectangle.
    dialog.adjustSize();
    const QWidget* parent = dialog.parentWidget();
    const QRect over = parent != nullptr             ? parent->window()->frameGeometry()
                       : dialog.screen() != nullptr ? dialog.screen()->availableGeometry()
                                                    : QRect();
    // For a parent frame of 800 by 600 at (100, 100) the centre is (499, 399); a 400 by 300 dialog
    // has its centre at (199, 149), so it moves to (300, 250).
    if (over.isValid()) dialog.move(over.center() - dialog.rect().center());
    const int result = exec ? exec() : dialog.exec();
    return result == QDialog::Accepted;
}

void ShowSelectedCount(QLabel& label, QPushButton& ok, const CString& format, long count) {
    char text[64];
    // The argument's type has to match the format, as long and int can differ in size. With "%ld
    // Term(s) Selected" and 3 the label reads "3 Term(s) Selected"; text beyond 63 characters is
    // cut.
    if (format.find("%ld") != CString::npos)
        std::snprintf(text, sizeof text, format.c_str(), count);
    else
        std::snprintf(text, sizeof text, format.c_str(), static_cast<int>(count));
    label.setText(QString::fromLatin1(text));
    ok.setEnabled(count > 0);
}
