/*
 * Builds the whole About dialog in its constructor. The title comes from the string resources and
 * goes into both the caption and the version line, with a small drawn picture beside the text. The
 * widgets are children of the dialog, which deletes them with itself; m_version stays at hand so
 * that callers can reach that label later.
 */
#include "framework/ui/application_window_about.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "framework/ui/qt_text.h"
#include "platform/core/string_resource.h"

namespace {

constexpr unsigned kAppTitle = 57344;  // "Bibrex"

// The program's mark: a book on the window colours of the splash picture.
QPixmap ProgramIcon() {
    QPixmap icon(48, 48);
    // A new pixmap has undefined pixels; without this fill the corners outside the rounded square
    // could show garbage.
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(30, 62, 110));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, 44, 44), 6, 6);
    p.setBrush(QColor(232, 184, 64));
    p.drawRect(QRectF(12, 10, 24, 28));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(QRectF(15, 13, 18, 22));
    p.setPen(QPen(QColor(30, 62, 110), 1.5));
    // Four lines of text, at y = 18, 22, 26 and 30, each 3 pixels in from the page's sides at x =
    // 15 and 33.
    for (int y = 18; y <= 30; y += 4) p.drawLine(18, y, 30, y);
    return icon;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    const QString title = ToQString(LoadStringResource(kAppTitle));
    setWindowTitle(QStringLiteral("About %1").arg(title));
    setObjectName(QStringLiteral("AboutDialog"));
    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon());
    icon->setAlignment(Qt::AlignTop);
    m_version = new QLabel(QStringLiteral("%1, Version 4.0.1").arg(title), this);
    QFont bold = m_version->font();
    bold.setBold(true);
    m_version->setFont(bold);
    auto* notice = new QLabel(QStringLiteral("A reference manager for bibliographic databases, citations and "
                                             "bibliographies.\nCopyright \u00A9 Halvern Data Labs."),
                              this);
    notice->setWordWrap(true);
    auto* buildDate = new QLabel(QStringLiteral("Build Date"), this);
    buildDate->setObjectName(QStringLiteral("BuildDate"));
    // Hidden explicitly, so showing the dialog does not bring it up and the layout gives it no
    // room.
    buildDate->setVisible(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(m_version);
    text->addWidget(notice);
    text->addWidget(buildDate);
    text->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addLayout(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}
