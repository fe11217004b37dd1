/*
 * Lets the user pick a character of a font and hands it to a callback. The constructor fills the
 * font box and the character grid, selects the starting font and applies it. Choosing another font
 * or resizing the dialog runs ApplyFont, which derives the glyph size from the grid's height, and
 * UpdateGridMetrics, which derives the cell size from its width and height.
 */
#include "records/ui/insert_symbol_dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>

#include "framework/ui/font_combos.h"
#include "framework/ui/qt_text.h"
#include "platform/core/utf8.h"
#include "records/insert_symbol_grid.h"

CInsertSymbolDlg::CInsertSymbolDlg(const CString& initialFont, Callback callback, void* owner, QWidget* parent)
    : QDialog(parent),
      m_callback(std::move(callback)),
      m_owner(owner),
      m_grid(new QListWidget),
      m_font(new QComboBox),
      m_insert(new QPushButton(QStringLiteral("&Insert"))),
      m_close(new QPushButton(QStringLiteral("Close"))) {
    setWindowTitle(QStringLiteral("Insert Symbol"));
    auto* help = new QPushButton(QStringLiteral("&Help"));
    help->setEnabled(false);
    auto* fontLabel = new QLabel(QStringLiteral("Font:"));
    fontLabel->setBuddy(m_font);
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_grid, 0, 0, 4, 2);
    layout->addWidget(m_insert, 0, 2);
    layout->addWidget(m_close, 1, 2);
    layout->addWidget(help, 2, 2);
    layout->addWidget(fontLabel, 4, 0);
    layout->addWidget(m_font, 4, 1);
    m_insert->setDefault(true);
    // This makes the grid at least 504 by 176 pixels, or 18 by 22 for each cell before the frame
    // is taken off.
    m_grid->setMinimumSize(28 * 18, 8 * 22);

    FillStyledTextFontCombo(*m_font);
    m_font->model()->sort(0);
    // The grid: one-character items in column order, flowing top to bottom.
    m_grid->setFlow(QListView::TopToBottom);
    m_grid->setWrapping(true);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setUniformItemSizes(true);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int i = 0; i < kSymbolCount; ++i) {
        auto* item = new QListWidgetItem(ToQString(CString(1, static_cast<char>(SymbolCodeOfItem(i)))));
        item->setTextAlignment(Qt::AlignCenter);
        m_grid->addItem(item);
    }
    UpdateGridMetrics();
    const int found = m_font->findText(ToQString(initialFont), Qt::MatchStartsWith);
    // An empty name would match the first entry as a prefix, so it is handled apart and selects no
    // font. A name that is not found also gives -1.
    m_font->setCurrentIndex(initialFont.empty() ? -1 : found);
    ApplyFont();

    // The activated signal comes from the user's choice and not from setCurrentIndex, so the
    // constructor applies the first font itself.
    connect(m_font, &QComboBox::activated, this, [this] { ApplyFont(); });
    connect(m_insert, &QPushButton::clicked, this, &CInsertSymbolDlg::OnInsert);
    connect(m_grid, &QListWidget::itemDoubleClicked, this, [this] { OnInsert(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

void CInsertSymbolDlg::UpdateGridMetrics() {
    const QSize client = m_grid->viewport()->size();
    // Rounding down keeps all columns within the viewport: 510 pixels over 28 columns gives 18
    // each, with 6 left over. The lower bound of 1 avoids empty cells while the viewport is still
    // tiny.
    m_grid->setGridSize(QSize(std::max(1, client.width() / kSymbolColumns), std::max(1, client.height() / kSymbolRows)));
}

void CInsertSymbolDlg::ApplyFont() {
    if (m_font->currentIndex() < 0) return;
    QFont font(m_font->currentText());
    // A viewport 176 pixels high gives 176 / 8 - 2 = 20 pixels, which leaves 2 free in each
    // 22-pixel cell.
    font.setPixelSize(std::max(1, m_grid->viewport()->height() / kSymbolRows - 2));
    font.setWeight(QFont::Normal);
    m_grid->setFont(font);
    UpdateGridMetrics();
}

void CInsertSymbolDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ApplyFont();
    // ApplyFont returns early when no font is selected, so the cells are fitted here for that case
    // too.
    UpdateGridMetrics();
}

void CInsertSymbolDlg::OnInsert() {
    QListWidgetItem* item = m_grid->currentItem();
    if (m_font->currentIndex() < 0 || item == nullptr) return;
    if (m_callback) m_callback(FromQString(item->text()), FromQString(m_font->currentText()), m_owner);
    m_close->setFocus();
    m_insert->setDefault(false);
    m_close->setDefault(true);
}
