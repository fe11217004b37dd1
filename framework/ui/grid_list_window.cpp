/*
 * Shows a list as a grid of rows and columns on top of QTableView without storing the cells. The
 * model holds the two counts and one cached answer; text, colours and side images are asked of the
 * attached list while painting. Mouse and key events go from the view to the window, which packs
 * them into GridNotify records, moves its own current row and calls the list's handlers. Qt's
 * current index merely mirrors that row. Two flags, m_bSyncing and m_bSettingWidth, mark changes
 * the window makes itself, so that Qt's signals about them are not taken for the user's.
 */
#include "framework/ui/grid_list_window.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "framework/ui/qt_text.h"
#include "platform/core/charset.h"

namespace {

// Modifiers other than these three, such as the keypad flag, are dropped.
UINT KeysOf(Qt::KeyboardModifiers modifiers) {
    UINT keys = 0;
    if (modifiers & Qt::ControlModifier) keys |= kGridKeyCtrl;
    if (modifiers & Qt::ShiftModifier) keys |= kGridKeyShift;
    if (modifiers & Qt::AltModifier) keys |= kGridKeyAlt;
    return keys;
}

// Row numbers are long in the window's interface but int in Qt. Where long has 64 bits,
// 3,000,000,000 becomes INT_MAX instead of wrapping to a negative row.
int ToInt(long value) { return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX)); }

// Notification codes the kit fills in (the list's operations do not need
// them; a list that shares one handler can tell the events apart).
enum : int {
    kCodeCellText = 1144,
    kCodeRowChange = 1145,
    kCodeKey = 1148,
    kCodeClick = 1150,
    kCodeRightClick = 1151,
    kCodeDoubleClick = 1152,
    kCodeEnter = 1153,
    kCodeOtherClick = 1154,
    kCodeColumnResized = 1159,
    kCodeColumnResizing = 1166,
};

}  // namespace

// The sign of the height is dropped, so -13 and 13 both give 13 pixels, and 0 leaves Qt's default
// size. A weight of 0 or less counts as 400; larger ones are held to 1000, the top of Qt's range.
QFont ToQFont(const LogFont& font) {
    QFont q(ToQString(font.faceName));
    if (font.height != 0) q.setPixelSize(std::abs(font.height));
    q.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight > 0 ? font.weight : 400, 1, 1000)));
    q.setItalic(font.italic);
    q.setUnderline(font.underline);
    return q;
}

// ---------------------------------------------------------------------------
// The model: a row and column count and the list's answers for the cells
// being painted. The delegate asks for several roles of one cell in a row;
// the last cell's answer is kept until the next paint or change.

class GridListModel : public QAbstractTableModel {
public:
    // The window is the model's QObject parent, so the model outlives the view, which the window's
    // destructor deletes earlier.
    explicit GridListModel(CGridListWindow& window) : QAbstractTableModel(&window), m_window(window) {}

    // A table has no child rows, so a valid parent answers 0, as Qt expects of a flat model.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_columns; }
    // Cells are enabled but not selectable: the highlight of a row comes from the colours the list
    // answers, not from a Qt selection.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    // Roles the list has no answer for (font, icon, tooltip and so on) are turned away first, so
    // they cost no call to the list.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        switch (role) {
            case Qt::DisplayRole:
            case Qt::ForegroundRole:
            case Qt::BackgroundRole:
            case Qt::TextAlignmentRole:
                break;
            default:
                return {};
        }
        // The reference points into the one-cell cache and holds only until the next Ask or
        // Invalidate.
        const Cell& cell = Ask(index.row(), index.column());
        if (!cell.ok) return {};
        switch (role) {
            case Qt::DisplayRole:
                // At most 255 characters of a text are shown, here and in the headings.
                return ToQString(cell.n.text.substr(0, 255));
            case Qt::ForegroundRole:
                return QBrush(Color(cell.n.textColor));
            case Qt::BackgroundRole:
                return QBrush(Color(cell.n.backColor));
            default:
                return QVariant::fromValue<int>(
                    (cell.n.cellFormat == kCellFormatRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Vertical) {
            // The side column paints itself; its size is fixed.
            if (role == Qt::SizeHintRole) return QSize(m_window.m_sideWidth, m_window.m_rowHeight);
            return {};
        }
        if (role == Qt::TextAlignmentRole) return QVariant::fromValue<int>(Qt::AlignLeft | Qt::AlignVCenter);
        if (role != Qt::DisplayRole || m_window.m_pList == nullptr) return {};
        // Row -1 tells the list that a heading is meant. Heading texts are not cached; each
        // request asks the list again.
        GridNotify n = m_window.Notify(-1, section, 0);
        n.code = kCodeCellText;
        if (!m_window.m_pList->OnGetHeadingText(n)) return QString();
        return ToQString(n.text.substr(0, 255));
    }

    // Rows are added or removed at the end only: going from 5 to 8 inserts rows 5 to 7, and going
    // back removes the same three. The count has to change between the begin and end calls,
    // because the view reads it when the end call signals.
    void SetRows(int rows) {
        Invalidate();
        if (rows > m_rows) {
            beginInsertRows({}, m_rows, rows - 1);
            m_rows = rows;
            endInsertRows();
        } else if (rows < m_rows) {
            beginRemoveRows({}, rows, m_rows - 1);
            m_rows = rows;
            endRemoveRows();
        }
    }
    void SetColumns(int columns) {
        Invalidate();
        if (columns > m_columns) {
            beginInsertColumns({}, m_columns, columns - 1);
            m_columns = columns;
            endInsertColumns();
        } else if (columns < m_columns) {
            beginRemoveColumns({}, columns, m_columns - 1);
            m_columns = columns;
            endRemoveColumns();
        }
    }
    // Repaints the row's cells and its side image. A row out of range is ignored; with no columns
    // there is no last cell to name, so nothing is signalled.
    void RowChanged(int row) {
        Invalidate();
        if (row < 0 || row >= m_rows || m_columns == 0) return;
        emit dataChanged(index(row, 0), index(row, m_columns - 1));
        emit headerDataChanged(Qt::Vertical, row, row);
    }
    // Row -1 matches no valid index, so the next Ask goes to the list.
    void Invalidate() { m_cell.row = -1; }
    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }

private:
    struct Cell {
        int row = -1;
        int column = -1;
        bool ok = false;
        GridNotify n;
    };

    // Returns the cached answer while the same cell is asked for, so the roles of one cell cost a
    // single call to the list. A refusal is cached as well, with ok false.
    const Cell& Ask(int row, int column) const {
        if (m_cell.row == row && m_cell.column == column) return m_cell;
        m_cell.row = row;
        m_cell.column = column;
        // Starting from a fresh record keeps the text and colours of the cell before from showing
        // in this one.
        m_cell.n = m_window.Notify(row, column, 0);
        m_cell.n.code = kCodeCellText;
        m_cell.ok = m_window.m_pList != nullptr && m_window.m_pList->OnGetCellText(m_cell.n);
        return m_cell;
    }

    QColor Color(GridColor role) const {
        // Highlighted rows look the same whether or not the window is active.
        const QPalette& p = m_window.palette();
        switch (role) {
            case GridColor::WindowText:
                return p.color(QPalette::Active, QPalette::Text);
            case GridColor::Window:
                return p.color(QPalette::Active, QPalette::Base);
            case GridColor::HighlightText:
                return p.color(QPalette::Active, QPalette::HighlightedText);
            case GridColor::Highlight:
                return p.color(QPalette::Active, QPalette::Highlight);
        }
        return {};
    }

    CGridListWindow& m_window;
    int m_rows = 0;
    int m_columns = 0;
    mutable Cell m_cell;
};

// ---------------------------------------------------------------------------
// The side column: the vertical header, one image per row, centred.

class GridSideHeader : public QHeaderView {
public:
    GridSideHeader(CGridListWindow& window, QWidget* parent)
        : QHeaderView(Qt::Vertical, parent), m_window(window) {}

    // Both size functions read the window's fields, so a new side width or row height takes effect
    // at the next layout without being passed to the header.
    QSize sizeHint() const override { return QSize(m_window.m_sideWidth, m_window.m_rowHeight); }

protected:
    QSize sectionSizeFromContents(int) const override { return QSize(m_window.m_sideWidth, m_window.m_rowHeight); }

    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        if (!rect.isValid()) return;
        painter->save();
        painter->fillRect(rect, palette().color(QPalette::Button));
        painter->setPen(palette().color(QPalette::Mid));
        // The right and bottom edges of a QRect lie inside it, so these lines stay within the
        // section and do not touch the next row.
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->drawLine(rect.topRight(), rect.bottomRight());
        if (m_window.m_pList != nullptr) {
            // Column -1 stands for the side column. Without a list, only the background and the
            // lines are drawn.
            GridNotify n = m_window.Notify(logicalIndex, -1, 0);
            n.code = kCodeCellText;
            const QPixmap& image = m_window.m_pList->OnGetSideImage(n) ? m_window.m_sideOn : m_window.m_sideOff;
            if (!image.isNull()) {
                // The size in logical units is needed for centring: a 32-pixel image with a ratio
                // of 2 counts as 16, which leaves 2 on each side of a column 20 wide.
                const QSize size = image.deviceIndependentSize().toSize();
                const QPoint at(rect.x() + (rect.width() - size.width()) / 2,
                                rect.y() + (rect.height() - size.height()) / 2);
                painter->drawPixmap(at, image);
            }
        }
        painter->restore();
    }

private:
    CGridListWindow& m_window;
};

// ---------------------------------------------------------------------------
// The view: mouse and keys go to the window, never to Qt's own current-index
// and selection handling; rows are never measured.

class GridTableView : public QTableView {
public:
    GridTableView(CGridListWindow& window, QWidget* parent) : QTableView(parent), m_window(window) {}

    int sizeHintForRow(int) const override { return m_window.m_rowHeight; }
    // Answering with the present width keeps Qt from reading cell texts to find a fitting one.
    int sizeHintForColumn(int column) const override { return columnWidth(column); }
    // Type-to-search would read the text of every row.
    void keyboardSearch(const QString&) override {}

    // Brings the scroll ranges up to date with the row count now.
    void SyncLayout() {
        // After a change of rows Qt puts its layout off until later. Until then the scroll bar has
        // the old range and would cut a new position down to it, so the waiting layout is run at
        // once.
        executeDelayedItemsLayout();
        updateGeometries();
    }

protected:
    // The mouse handlers do not call the base class, which would move the current index by itself.
    // The event is accepted even when the window does nothing with it.
    void mousePressEvent(QMouseEvent* e) override {
        setFocus(Qt::MouseFocusReason);
        m_window.MousePress(e->position().toPoint(), e->button(), KeysOf(e->modifiers()));
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (e->buttons() & Qt::LeftButton) m_window.MouseMove(e->position().toPoint(), KeysOf(e->modifiers()));
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        m_window.MouseRelease(e->position().toPoint(), e->button(), KeysOf(e->modifiers()));
        e->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        m_window.MouseDoubleClick(e->position().toPoint(), e->button(), KeysOf(e->modifiers()));
        e->accept();
    }
    void keyPressEvent(QKeyEvent* e) override {
        // A key the window does not use is ignored rather than given to QTableView, so it travels
        // on to the parent widget.
        if (m_window.KeyPress(e->key(), e->text(), KeysOf(e->modifiers())))
            e->accept();
        else
            e->ignore();
    }
    bool viewportEvent(QEvent* e) override {
        // The base class goes first: a resize is reported once the view has dealt with it, and the
        // cached cell is dropped once painting is over, so the next paint asks the list afresh.
        const bool result = QTableView::viewportEvent(e);
        if (e->type() == QEvent::Resize) m_window.ViewportResized();
        if (e->type() == QEvent::Paint) m_window.m_pModel->Invalidate();
        return result;
    }

private:
    CGridListWindow& m_window;
};

// ---------------------------------------------------------------------------
// CGridListWindow

CGridListWindow::CGridListWindow(QWidget* parent, bool columnHeading, bool sideColumn)
    : QWidget(parent), m_bHeading(columnHeading), m_bSide(sideColumn) {
    m_pModel = new GridListModel(*this);
    m_pView = new GridTableView(*this, this);
    auto* side = new GridSideHeader(*this, m_pView);
    m_pView->setVerticalHeader(side);
    // Setting the model also creates the selection model, which the connection to
    // currentRowChanged further down needs.
    m_pView->setModel(m_pModel);
    m_pView->setSelectionMode(QAbstractItemView::NoSelection);
    m_pView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pView->setDragDropMode(QAbstractItemView::NoDragDrop);
    m_pView->setTabKeyNavigation(false);
    // With auto scroll on, the view would scroll to its current index whenever that changes;
    // SyncCurrentIndex decides about scrolling here.
    m_pView->setAutoScroll(false);
    m_pView->setWordWrap(false);
    // Scrolling by item makes the scroll bar's value the number of the top row. GetTopRow and
    // SetTopRow depend on it.
    m_pView->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_pView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pView->setCornerButtonEnabled(m_bHeading && m_bSide);
    m_pView->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_pView);

    side->setSectionResizeMode(QHeaderView::Fixed);
    side->setSectionsClickable(false);
    side->setHighlightSections(false);
    // Qt's own minimum for a section depends on the style and could keep rows taller than
    // SetRowHeight asks for.
    side->setMinimumSectionSize(1);
    // Mouse events of a header arrive at its viewport, so the filter is installed there and not on
    // the header.
    side->viewport()->installEventFilter(this);
    m_sideWidth = m_bSide ? 20 : 0;
    side->setVisible(m_bSide);

    QHeaderView* heading = m_pView->horizontalHeader();
    heading->setSectionResizeMode(QHeaderView::Interactive);
    heading->setSectionsClickable(true);
    heading->setSectionsMovable(false);
    heading->setHighlightSections(false);
    heading->setStretchLastSection(false);
    // Lets a column shrink to width 0, which SetColumnWidth accepts.
    heading->setMinimumSectionSize(0);
    heading->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    heading->setContextMenuPolicy(Qt::PreventContextMenu);
    heading->viewport()->installEventFilter(this);
    heading->setVisible(m_bHeading);

    // The view's own reactions to heading presses (selecting a column or a
    // row, sizing a column to its contents by reading rows) are not ours.
    for (QHeaderView* h : {heading, static_cast<QHeaderView*>(side)}) {
        QObject::disconnect(h, &QHeaderView::sectionPressed, m_pView, nullptr);
        QObject::disconnect(h, &QHeaderView::sectionEntered, m_pView, nullptr);
        QObject::disconnect(h, &QHeaderView::sectionHandleDoubleClicked, m_pView, nullptr);
    }
    // This signal also comes for widths set by the program; OnSectionResized tells them apart by
    // m_bSettingWidth.
    connect(heading, &QHeaderView::sectionResized, this,
            [this](int column, int oldSize, int newSize) { OnSectionResized(column, oldSize, newSize); });
    connect(heading, &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_pList == nullptr) return;
        GridNotify n = Notify(-1, column, GetKeyState());
        n.code = kCodeClick;
        m_pList->OnHeadingClick(n);
    });
    connect(heading, &QHeaderView::sectionDoubleClicked, this, [this](int column) {
        if (m_pList == nullptr) return;
        GridNotify n = Notify(-1, column, GetKeyState());
        n.code = kCodeDoubleClick;
        m_pList->OnHeadingDoubleClick(n);
    });

    // QTableView has no accessor for its corner button, so it is found as the view's button child.
    // Its connection to the view, which would select everything, is cut before the list's handler
    // is connected.
    if (auto* corner = m_pView->findChild<QAbstractButton*>()) {
        QObject::disconnect(corner, nullptr, m_pView, nullptr);
        corner->installEventFilter(this);
        connect(corner, &QAbstractButton::clicked, this, [this] {
            if (m_pList == nullptr) return;
            GridNotify n = Notify(-1, -1, GetKeyState());
            n.code = kCodeClick;
            m_pList->OnCornerClick(n);
        });
    }

    // Qt may move its current index on its own (rows removed under it): the
    // list's current row is ours, so it is put back.
    connect(m_pView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex&, const QModelIndex&) {
                // SyncCurrentIndex moves the index itself, so without this test it would be called
                // again from its own change.
                if (!m_bSyncing) SyncCurrentIndex(false);
            });

    m_typeAhead.setSingleShot(true);
    m_typeAhead.setTimerType(Qt::PreciseTimer);
    connect(&m_typeAhead, &QTimer::timeout, this, [this] {
        if (m_pList != nullptr) m_pList->OnTypeAheadTimer();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pView);

    // A row is the font's height plus 3 pixels, so a 16-pixel font gives rows of 19. SetFont uses
    // the same sum.
    SetRowHeight(QFontMetrics(m_pView->font()).height() + 3);
}

CGridListWindow::~CGridListWindow() {
    m_typeAhead.stop();
    if (m_pList != nullptr) {
        // The list saves its widths and is detached while the view still exists, since the
        // window's column and row functions all go through it.
        m_pList->SaveColumnWidths();
        m_pList->Attach(nullptr);
        m_pList = nullptr;
    }
    // The view goes before the rest of this object: nothing it signals on
    // its way out may reach a half-destroyed window.
    m_pView->selectionModel()->disconnect(this);
    m_pView->horizontalHeader()->disconnect(this);
    delete m_pView;
    m_pView = nullptr;
}

// The window does not own the list: it detaches the old one but does not delete it. The new
// pointer is in place before Attach, so anything the list calls back from there already meets it.
// The cached cell is dropped because the old list answered it.
void CGridListWindow::SetList(CGridListBox* list) {
    if (m_pList == list) return;
    if (m_pList != nullptr) m_pList->Attach(nullptr);
    m_pList = list;
    m_pModel->Invalidate();
    if (m_pList != nullptr) m_pList->Attach(this);
    RedrawAll();
}

void CGridListWindow::SetSideImages(const QPixmap& off, const QPixmap& on) {
    m_sideOff = off;
    m_sideOn = on;
    RedrawSide();
}

QTableView* CGridListWindow::GetView() const { return m_pView; }

// Fills in the position and leaves the code to the caller. Row -1 means the heading, column -1 the
// side column, and both together the corner.
GridNotify CGridListWindow::Notify(long row, int column, UINT keys) const {
    GridNotify n;
    n.row = row;
    n.column = column;
    n.keys = keys;
    return n;
}

// ---- rows and columns -------------------------------------------------------------

void CGridListWindow::SetRowCount(long rows) {
    const int count = ToInt(std::max(rows, 0L));
    // Qt may move its current index while rows are removed. The flag holds back the correction
    // until the model has settled and m_current fits the new count.
    m_bSyncing = true;
    m_pModel->SetRows(count);
    m_bSyncing = false;
    // The current row stays inside the list: with row 9 current, cutting the list to 5 rows makes
    // it 4, and an empty list makes it -1. The list gets no row change notice for this.
    if (m_current >= count) m_current = count > 0 ? count - 1 : -1;
    SyncCurrentIndex(false);
}

long CGridListWindow::GetRowCount() const { return m_pModel->Rows(); }

void CGridListWindow::SetColumnCount(int columns) {
    // Resizes that Qt signals while columns come and go are not the user's, so the list must not
    // hear of them.
    m_bSettingWidth = true;
    m_bSyncing = true;
    m_pModel->SetColumns(std::max(columns, 0));
    m_bSyncing = false;
    m_bSettingWidth = false;
    // Another column may now be the last one, so the fixed mode moves to it and the former last
    // column can be sized again.
    ApplyLastColumnMode();
    SyncCurrentIndex(false);
}

int CGridListWindow::GetColumnCount() const { return m_pModel->Columns(); }

void CGridListWindow::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= m_pModel->Columns()) return;
    // Without the flag the new width would come back through OnSectionResized and be offered to
    // the list as the user's.
    m_bSettingWidth = true;
    m_pView->setColumnWidth(column, std::max(width, 0));
    m_bSettingWidth = false;
}

int CGridListWindow::GetColumnWidth(int column) const {
    if (column < 0 || column >= m_pModel->Columns()) return 0;
    return m_pView->columnWidth(column);
}

void CGridListWindow::SetLastColumnFixed(bool fixed) {
    m_bLastFixed = fixed;
    ApplyLastColumnMode();
}

void CGridListWindow::ApplyLastColumnMode() {
    QHeaderView* heading = m_pView->horizontalHeader();
    const int columns = m_pModel->Columns();
    for (int c = 0; c < columns; ++c) {
        // All columns are set, not just the last, so that a column fixed earlier becomes
        // adjustable again.
        const bool fixed = m_bLastFixed && c == columns - 1;
        heading->setSectionResizeMode(c, fixed ? QHeaderView::Fixed : QHeaderView::Interactive);
    }
}

// Runs at each step of a drag on a heading's edge. The list is asked first and may refuse;
// otherwise it is told the new width.
void CGridListWindow::OnSectionResized(int column, int oldSize, int newSize) {
    if (m_bSettingWidth || m_pList == nullptr) return;
    GridNotify n = Notify(-1, column, GetKeyState());
    n.code = kCodeColumnResizing;
    if (!m_pList->OnColumnResizing(n, newSize)) {
        // A refused step is undone on the spot: going from 80 to 60 sets 80 again, with the flag
        // up so that this second resize is not offered to the list.
        m_bSettingWidth = true;
        m_pView->horizontalHeader()->resizeSection(column, oldSize);
        m_bSettingWidth = false;
        return;
    }
    // The list may set widths of its own in reply (SetColumnWidth), which
    // are not the user's.
    n.code = kCodeColumnResized;
    m_pList->OnColumnResized(n, newSize);
}

// ---- the current row -------------------------------------------------------------------

void CGridListWindow::SyncCurrentIndex(bool scroll) {
    QItemSelectionModel* selection = m_pView->selectionModel();
    m_bSyncing = true;
    if (m_current < 0 || m_pModel->Columns() == 0) {
        selection->clearCurrentIndex();
    } else {
        // Keeps the column Qt had and changes the row alone. With no current index the column is
        // -1, and 0 is used.
        int column = selection->currentIndex().column();
        if (column < 0 || column >= m_pModel->Columns()) column = 0;
        // NoUpdate moves the current index without touching the selection.
        selection->setCurrentIndex(m_pModel->index(ToInt(m_current), column), QItemSelectionModel::NoUpdate);
    }
    m_bSyncing = false;
    // Scrolls no further than needed. With top row 10 and 20 rows to a page, rows 10 to 29 are in
    // view; moving to row 35 makes the top 35 - 20 + 1 = 16, so that 35 becomes the last full row.
    if (scroll && m_current >= 0) {
        const long top = GetTopRow();
        const long page = GetRowsPerPage();
        if (m_current < top)
            SetTopRow(m_current);
        else if (m_current >= top + page)
            SetTopRow(m_current - page + 1);
    }
}

void CGridListWindow::ChangeCurrentRow(long row, UINT keys, bool buttonDown) {
    // The row is clamped, stored and scrolled into view before the list is told, so the list finds
    // the new state when it asks. The notice goes out even if the row is the same as before;
    // callers that do not want that compare first. An empty list changes nothing.
    const long rows = m_pModel->Rows();
    if (rows <= 0) return;
    m_current = std::clamp(row, 0L, rows - 1);
    SyncCurrentIndex(true);
    // The cached cell may hold the colours it had under the previous current row.
    m_pModel->Invalidate();
    if (m_pList == nullptr) return;
    GridNotify n = Notify(m_current, 0, keys);
    n.code = kCodeRowChange;
    n.buttonDown = buttonDown;
    m_pList->OnRowChange(n);
}

void CGridListWindow::SetCurrentRow(long row) {
    // A negative row, or any row of an empty list, clears the current row without a notice to the
    // list.
    if (row < 0 || m_pModel->Rows() <= 0) {
        m_current = -1;
        SyncCurrentIndex(false);
        return;
    }
    // If the list calls this from a mouse handler while the left button is held, the change is
    // reported as made with the button down.
    ChangeCurrentRow(row, GetKeyState(), m_press != 0);
}

int CGridListWindow::GetRowsPerPage() const {
    // Counts whole rows only: 200 pixels with rows of 19 give 10. The result is at least 1, so a
    // page step always moves.
    return std::max(1, m_pView->viewport()->height() / std::max(m_rowHeight, 1));
}

void CGridListWindow::SetTopRow(long row) {
    // Rows may have been added just before, and the scroll bar must know of them or it would stop
    // at its old maximum.
    m_pView->SyncLayout();
    m_pView->verticalScrollBar()->setValue(ToInt(std::max(row, 0L)));
}

long CGridListWindow::GetTopRow() const { return m_pView->verticalScrollBar()->value(); }

// ---- painting ------------------------------------------------------------------------------

void CGridListWindow::SetRedraw(bool on) {
    m_pView->setUpdatesEnabled(on);
    // The list may have changed while drawing was off, so everything is asked for again.
    if (on) RedrawAll();
}

void CGridListWindow::RedrawRow(long row) { m_pModel->RowChanged(ToInt(row)); }

void CGridListWindow::RedrawAll() {
    // The cells, the heading and the side column are separate viewports, and each has to be told
    // to repaint.
    m_pModel->Invalidate();
    m_pView->viewport()->update();
    m_pView->horizontalHeader()->viewport()->update();
    m_pView->verticalHeader()->viewport()->update();
}

void CGridListWindow::RedrawSide() { m_pView->verticalHeader()->viewport()->update(); }

int CGridListWindow::GetClientWidth() const { return m_pView->viewport()->width(); }

int CGridListWindow::GetTextWidth(std::string_view text) const {
    // The width of the text alone, in the view's present font; no cell margin is added.
    return QFontMetrics(m_pView->font()).horizontalAdvance(ToQString(CString(text)));
}

void CGridListWindow::SetFont(const LogFont& font) {
    const QFont q = ToQFont(font);
    m_pView->setFont(q);
    SetRowHeight(QFontMetrics(q).height() + 3);
}

void CGridListWindow::SetRowHeight(int pixels) {
    // A height of at least 1 is kept, since the side header's minimum is 1 and GetRowsPerPage
    // divides by this value.
    m_rowHeight = std::max(pixels, 1);
    QHeaderView* side = m_pView->verticalHeader();
    side->setMinimumSectionSize(1);
    side->setDefaultSectionSize(m_rowHeight);
    RedrawAll();
}

void CGridListWindow::SetSideWidth(int pixels) {
    // A window made without a side column ignores the width; otherwise 0 hides the column and a
    // larger value shows it again.
    if (!m_bSide) return;
    m_sideWidth = std::max(pixels, 0);
    QHeaderView* side = m_pView->verticalHeader();
    side->setVisible(m_sideWidth > 0);
    side->updateGeometry();
    // Laying out at once gives the cells the room the side column has left, so GetClientWidth is
    // right as soon as this returns.
    m_pView->SyncLayout();
    RedrawSide();
}

int CGridListWindow::GetSideWidth() const { return m_bSide ? m_sideWidth : 0; }

// ---- what the list sends -------------------------------------------------------------

void CGridListWindow::SendCommand(UINT id) {
    if (m_commandSink) m_commandSink(id);
}

void CGridListWindow::PostRowChangeNotification() {
    // Queued on this window: it is dropped if the window goes first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The sink is looked up when the call runs, not when it was posted, so one set in
            // between is used. Several posts are not merged; each gives a call of its own.
            if (m_rowChangeSink) m_rowChangeSink();
        },
        Qt::QueuedConnection);
}

// Starting a running timer begins the wait again, so the list hears of the timeout once, after the
// last start. A negative time counts as 0.
void CGridListWindow::StartTypeAheadTimer(int milliseconds) { m_typeAhead.start(std::max(milliseconds, 0)); }

void CGridListWindow::StopTypeAheadTimer() { m_typeAhead.stop(); }

// Gives the modifiers as of the events Qt has handled so far. It serves where no event is at hand,
// as in the header signals; the mouse and key handlers pass on the modifiers of their own event.
UINT CGridListWindow::GetKeyState() const { return KeysOf(QGuiApplication::keyboardModifiers()); }

void CGridListWindow::Beep() { QApplication::beep(); }

// ---- events ------------------------------------------------------------------------------

void CGridListWindow::MousePress(const QPoint& pos, Qt::MouseButton button, UINT keys) {
    if (m_pList == nullptr) return;
    const int row = m_pView->rowAt(pos.y());
    // Presses in the empty space below the last row do nothing. To the right of the last column
    // the press still counts, with column -1.
    if (row < 0) return;
    GridNotify n = Notify(row, m_pView->columnAt(pos.x()), keys);
    // A right click is only reported; the window leaves the current row where it is.
    if (button == Qt::RightButton) {
        n.code = kCodeRightClick;
        m_pList->OnCellRightClick(n);
        return;
    }
    if (button != Qt::LeftButton) return;
    n.buttonDown = true;
    if (row == m_current) {
        // m_press remembers how the left button went down: 1 on the current row, 2 on another one,
        // 0 when it is up. MouseRelease uses it to choose the matching handler. It is set before
        // the list is called, so SetCurrentRow already sees the button as down.
        m_press = 1;
        n.code = kCodeClick;
        m_pList->OnCellClick(n);
    } else {
        m_press = 2;
        n.code = kCodeOtherClick;
        m_pList->OnOtherCellClick(n);
        // The row change follows the press, even after a drag the list ran
        // from it (the list tells by its own state what the change means).
        ChangeCurrentRow(row, keys, true);
    }
}

void CGridListWindow::MouseMove(const QPoint& pos, UINT keys) {
    // Moves count only after a press on a row; a drag begun in the empty space below the rows is
    // ignored.
    if (m_press == 0 || m_pModel->Rows() <= 0) return;
    long row = m_pView->rowAt(pos.y());
    const int height = m_pView->viewport()->height();
    if (pos.y() < 0) {
        row = GetTopRow() - 1;  // above the rows: scroll up one
    } else if (pos.y() >= height) {
        // With top row 10 and 10 rows to a page this is row 20, and ChangeCurrentRow then scrolls
        // the top to 11. Each further move event outside the view goes on by one more row.
        row = GetTopRow() + GetRowsPerPage();  // below: scroll down one
    } else if (row < 0) {
        row = m_pModel->Rows() - 1;  // in the empty space after the last row
    }
    row = std::clamp(row, 0L, static_cast<long>(m_pModel->Rows()) - 1);
    // Moves inside the same row send nothing.
    if (row != m_current) ChangeCurrentRow(row, keys, true);
}

void CGridListWindow::MouseRelease(const QPoint& pos, Qt::MouseButton button, UINT keys) {
    if (button != Qt::LeftButton || m_press == 0) return;
    // The state is cleared before the list is called, and even when there is no list, so a press
    // cannot stay active after the button is up.
    const int press = std::exchange(m_press, 0);
    if (m_pList == nullptr) return;
    const int row = m_pView->rowAt(pos.y());
    // A release outside the rows is reported for the current row, which a drag has kept up to
    // date.
    GridNotify n = Notify(row >= 0 ? row : m_current, m_pView->columnAt(pos.x()), keys);
    n.buttonDown = false;
    // The press decides the handler, not the row under the pointer now: a drag that began on
    // another row ends with OnOtherCellClick wherever it stops.
    if (press == 1) {
        n.code = kCodeClick;
        m_pList->OnCellClick(n);
    } else {
        n.code = kCodeOtherClick;
        m_pList->OnOtherCellClick(n);
    }
}

void CGridListWindow::MouseDoubleClick(const QPoint& pos, Qt::MouseButton button, UINT keys) {
    // Qt sends press, release, double click, release. The double click does not set m_press, so
    // the second release finds 0 there and is not reported as another click.
    if (m_pList == nullptr || button != Qt::LeftButton) return;
    const int row = m_pView->rowAt(pos.y());
    if (row < 0) return;
    GridNotify n = Notify(row, m_pView->columnAt(pos.x()), keys);
    n.code = kCodeDoubleClick;
    m_pList->OnCellDoubleClick(n);
}

// Returns true when the key is used up. Arrow and page keys move the row here; Home, End, Delete
// and typed characters are passed to the list, which decides what they do.
bool CGridListWindow::KeyPress(int key, const QString& text, UINT keys) {
    if (m_pList == nullptr) return false;
    const long rows = m_pModel->Rows();
    const long page = GetRowsPerPage();
    // The target may lie outside the list and is clamped: with 30 rows, Page Down from row 25
    // lands on 29. At either end, where the row would stay the same, the list is not told.
    auto move = [&](long to) {
        if (rows <= 0) return;
        to = std::clamp(to, 0L, rows - 1);
        if (to != m_current) ChangeCurrentRow(to, keys, false);
    };
    // The row passed on is -1 when no row is current.
    auto sendKey = [&](int ch) {
        GridNotify n = Notify(m_current, 0, keys);
        n.code = kCodeKey;
        n.ch = ch;
        m_pList->OnKey(n);
    };
    const long current = m_current < 0 ? -1 : m_current;
    switch (key) {
        case Qt::Key_Up:
            move(current < 0 ? 0 : current - 1);
            return true;
        case Qt::Key_Down:
            // With no current row this is -1 + 1, so the first Down goes to row 0.
            move(current + 1);
            return true;
        case Qt::Key_PageUp:
            move(current < 0 ? 0 : current - page);
            return true;
        case Qt::Key_PageDown:
            // With no current row, Page Down goes to the last row of the first page: row 9 for a
            // page of 10.
            move(current < 0 ? page - 1 : current + page);
            return true;
        case Qt::Key_Home:
            sendKey(kGridKeyHome);
            return true;
        case Qt::Key_End:
            sendKey(kGridKeyEnd);
            return true;
        case Qt::Key_Delete:
            sendKey(kGridKeyDelete);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            GridNotify n = Notify(m_current, 0, keys);
            n.code = kCodeEnter;
            m_pList->OnEnterKey(n);
            return true;
        }
        default:
            break;
    }
    // Letters, digits and the space, typed without Ctrl or Alt.
    if ((keys & (kGridKeyCtrl | kGridKeyAlt)) != 0 || text.size() != 1) return false;
    const CString typed = FromQString(text);
    // The key is passed on as a single character code, so a character that does not convert to
    // exactly one byte is left unused.
    if (typed.size() != 1) return false;
    // Without the cast a byte above 127 could be negative where char is signed: 0xE9 would arrive
    // as -23 instead of 233.
    const auto ch = static_cast<unsigned char>(typed[0]);
    if (ch != ' ' && !charset::IsAlnum(ch)) return false;
    sendKey(ch);
    return true;
}

void CGridListWindow::ViewportResized() {
    // The list works out its layout again whenever the room for the cells changes, whether from
    // the window's size, a scroll bar or the side column.
    if (m_pList != nullptr) m_pList->RecalcLayout();
}

// Watches the viewports of both headers and the corner button. Returning true keeps an event from
// the watched widget; other events, and all events while no list is attached, take Qt's usual
// path.
bool CGridListWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
    if (!mouse || m_pList == nullptr) return QWidget::eventFilter(watched, event);
    auto* e = static_cast<QMouseEvent*>(event);
    const QPoint pos = e->position().toPoint();
    const UINT keys = KeysOf(e->modifiers());
    const bool press = type == QEvent::MouseButtonPress;
    const bool dbl = type == QEvent::MouseButtonDblClick;

    QHeaderView* side = m_pView->verticalHeader();
    if (watched == side->viewport()) {
        // The side column takes every mouse event: no row selection by Qt.
        const int row = side->logicalIndexAt(pos.y());
        // Moves, releases and presses below the last row are swallowed without a word to the list.
        if (row < 0 || !(press || dbl)) return true;
        GridNotify n = Notify(row, -1, keys);
        n.buttonDown = true;
        if (e->button() == Qt::RightButton && press) {
            n.code = kCodeRightClick;
            m_pList->OnSideRightClick(n);
        } else if (e->button() == Qt::LeftButton && press) {
            n.code = kCodeClick;
            m_pList->OnSideClick(n);
        } else if (e->button() == Qt::LeftButton && dbl) {
            n.code = kCodeDoubleClick;
            m_pList->OnSideDoubleClick(n);
        }
        return true;
    }
    QHeaderView* heading = m_pView->horizontalHeader();
    if (watched == heading->viewport()) {
        // Left clicks and resizing stay with the header; the right button is ours.
        if (e->button() != Qt::RightButton) return QWidget::eventFilter(watched, event);
        // Only the press is reported; the right button's release and double click are swallowed
        // too. Beyond the last heading the column is -1, and nothing is sent.
        if (press) {
            GridNotify n = Notify(-1, heading->logicalIndexAt(pos.x()), keys);
            n.code = kCodeRightClick;
            if (n.column >= 0) m_pList->OnHeadingRightClick(n);
        }
        return true;
    }
    // A plain left click is not handled here: it reaches the button, whose clicked signal calls
    // OnCornerClick.
    if (qobject_cast<QAbstractButton*>(watched) != nullptr && watched->parent() == m_pView) {
        GridNotify n = Notify(-1, -1, keys);
        // Swallowing the double click keeps the button from taking it as a second press, which
        // would end in another OnCornerClick.
        if (dbl && e->button() == Qt::LeftButton) {
            n.code = kCodeDoubleClick;
            m_pList->OnCornerDoubleClick(n);
            return true;
        }
        if (press && e->button() == Qt::RightButton) {
            n.code = kCodeRightClick;
            m_pList->OnCornerRightClick(n);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
