// The button images of the toolbars, painted at 16 x 16 pixels (and twice
// that for dense screens) so that the program needs no image files.
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <map>

#include "framework/ui/frame_toolbar.h"
#include "resources/commands.h"

namespace {

// These are fixed colours, not palette roles: an icon is painted once and then cached, so a later
// change of the application palette does not reach it.
const QColor kInk(40, 40, 48);
const QColor kPaper(255, 255, 255);
const QColor kFolder(232, 184, 64);
const QColor kBlue(52, 101, 164);
const QColor kRed(196, 40, 40);
const QColor kGrey(136, 138, 133);

// The outline skips the top right corner, and two extra lines draw the turned-down flap there,
// 0.35 of the width in size. A page 9 wide at x 3.5, y 1.5 has a flap of 3.15, so the cut runs
// from (9.35, 1.5) to (12.5, 4.65). Pen and brush stay changed for the caller.
void Page(QPainter& p, QRectF r) {
    QPainterPath path;
    const qreal fold = r.width() * 0.35;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

// Spreads the lines so that the gaps above the first and below the last equal the ones between
// them. Three lines in a height of 9 from y 4 lie 9 / 4 = 2.25 apart, at 6.25, 8.5 and 10.75.
void Lines(QPainter& p, QRectF r, int count) {
    p.setPen(QPen(kGrey, 1));
    for (int i = 0; i < count; ++i) {
        const qreal y = r.top() + (i + 1) * r.height() / (count + 1);
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
}

// Painted back to front: the body covers the foot of the upper sheet, and the lower sheet covers
// the body. The coordinates end in .5 so that a pen one unit wide fills whole pixels and is not
// smeared over two by antialiasing.
void Printer(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(kGrey);
    p.drawRect(QRectF(1.5, 6.5, 13, 6));
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
    p.setPen(QPen(QColor(80, 200, 80), 1));
    p.drawPoint(QPointF(12.5, 8.5));
}

void Floppy(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kBlue);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(kPaper);
    p.drawRect(QRectF(3.5, 1.5, 9, 5));
    p.setBrush(kGrey);
    p.drawRect(QRectF(4.5, 9.5, 7, 5));
}

// The size is in the 16-unit grid, not in device pixels: the painter's scale applies to text too,
// so 13 gives 26 pixels in the double-size image. A fraction in the size is cut off.
void Glyph(QPainter& p, const QString& text, bool bold, bool italic, bool underline, qreal size = 11) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(static_cast<int>(size));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
}

// The "x" keeps its place, and only the box of the small "2" moves: its top is at 0 for a
// superscript and at 8 for a subscript.
void Script(QPainter& p, bool super) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(QRectF(0, 2, 10, 13), Qt::AlignCenter, QStringLiteral("x"));
    font.setPixelSize(7);
    // The painter holds its own copy of the font, so the smaller size counts only after the font
    // is set again.
    p.setFont(font);
    p.setPen(kBlue);
    p.drawText(QRectF(9, super ? 0 : 8, 7, 8), Qt::AlignCenter, QStringLiteral("2"));
}

// A dot in the bottom right corner, from 9 to 16 both ways. It has to be drawn after the page it
// marks, or the page would cover it.
void Badge(QPainter& p, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(9, 9, 7, 7));
}

// Draws in a 16 x 16 grid whatever the size of the target. Shapes that overlap are drawn back to
// front, and each case sets the pen and brush it needs, since the helpers leave theirs behind. A
// command added here must also be added to HasImage, or its picture is never asked for.
void Paint(QPainter& p, UINT id) {
    switch (id) {
    case cmd::ID_FILE_NEW:
        Page(p, QRectF(3.5, 1.5, 9, 13));
        break;
    case cmd::ID_FILE_OPEN: {
        p.setPen(QPen(kInk, 1));
        p.setBrush(kFolder.darker(115));
        p.drawRect(QRectF(1.5, 3.5, 12, 10));
        p.setBrush(kFolder);
        QPainterPath front;
        front.moveTo(1.5, 13.5);
        front.lineTo(4.5, 7.5);
        front.lineTo(15.5, 7.5);
        front.lineTo(13.5, 13.5);
        front.closeSubpath();
        p.drawPath(front);
        break;
    }
    case cmd::ID_FILE_SAVE:
        Floppy(p);
        break;
    case cmd::ID_FILE_PRINT:
    case cmd::ID_FILE_PRINT_LIST:
        Printer(p);
        break;
    case cmd::ID_EDIT_CUT:
        p.setPen(QPen(kInk, 1.2));
        p.drawLine(QPointF(5, 2), QPointF(10.5, 10));
        p.drawLine(QPointF(11, 2), QPointF(5.5, 10));
        // Without a brush the two rings stay open and the blades show through where they overlap.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kRed, 1.4));
        p.drawEllipse(QRectF(2, 10, 4.5, 4.5));
        p.drawEllipse(QRectF(9.5, 10, 4.5, 4.5));
        break;
    case cmd::ID_EDIT_COPY:
        Page(p, QRectF(1.5, 1.5, 8, 10));
        Page(p, QRectF(6.5, 4.5, 8, 10));
        break;
    case cmd::ID_EDIT_PASTE:
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(176, 128, 72));
        p.drawRect(QRectF(2.5, 2.5, 10, 12));
        p.setBrush(kGrey);
        p.drawRect(QRectF(5.5, 1.5, 4, 3));
        Page(p, QRectF(7.5, 6.5, 7, 8));
        break;
    case cmd::ID_EDIT_CLEAR:
        p.setPen(QPen(kRed, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case cmd::ID_TEXT_BOLD:
        Glyph(p, QStringLiteral("B"), true, false, false, 13);
        break;
    case cmd::ID_TEXT_ITALIC:
        Glyph(p, QStringLiteral("I"), true, true, false, 13);
        break;
    case cmd::ID_TEXT_UNDERLINE:
        Glyph(p, QStringLiteral("U"), false, false, true, 13);
        break;
    case cmd::ID_TEXT_SUPERSCRIPT:
        Script(p, true);
        break;
    case cmd::ID_TEXT_SUBSCRIPT:
        Script(p, false);
        break;
    case cmd::ID_INSERT_SYMBOL:
        Glyph(p, QString(QChar(0x03A9)), false, false, false, 13);
        break;
    case cmd::ID_TEXT_SHOW_INVISIBLES:
        Glyph(p, QString(QChar(0x00B6)), true, false, false, 13);
        break;
    case cmd::ID_CONFIGURE_BIBLIOGRAPHY:
        Page(p, QRectF(1.5, 1.5, 10, 13));
        Lines(p, QRectF(3, 4, 6, 9), 3);
        Badge(p, kBlue);
        break;
    case cmd::ID_BIBLIOGRAPHY_PREVIEW:
        Page(p, QRectF(1.5, 1.5, 10, 13));
        Lines(p, QRectF(3, 4, 6, 9), 3);
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(QColor(200, 225, 255));
        p.drawEllipse(QRectF(7.5, 7.5, 5, 5));
        p.drawLine(QPointF(12, 12), QPointF(15, 15));
        break;
    case cmd::ID_BIBLIOGRAPHY_PRINT:
        Printer(p);
        // The text lines fall on the printer's upper sheet, so they must follow the printer. Two
        // lines in a height of 4 from y 2 lie at about 3.3 and 4.7.
        Lines(p, QRectF(5, 2, 6, 4), 2);
        break;
    case cmd::ID_BIBLIOGRAPHY_SAVE:
        Floppy(p);
        Lines(p, QRectF(4, 2, 8, 4), 2);
        break;
    case cmd::ID_CONFIGURE_COPY_SPECIAL:
        Page(p, QRectF(1.5, 1.5, 8, 10));
        Badge(p, kBlue);
        break;
    case cmd::ID_COPY_FORMATTED_RECORDS:
        Page(p, QRectF(1.5, 1.5, 8, 10));
        Page(p, QRectF(6.5, 4.5, 8, 10));
        Lines(p, QRectF(8, 7, 5, 7), 3);
        break;
    case cmd::ID_COPY_INTEXT_CITATION:
        Glyph(p, QStringLiteral("(A)"), true, false, false, 9);
        break;
    case cmd::ID_VIEW_PREVIEW_PANE:
        p.setPen(QPen(kInk, 1));
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(QColor(200, 225, 255));
        p.drawRect(QRectF(1.5, 9.5, 13, 4));
        break;
    default:
        break;
    }
}

// The ids must be the same as the cases of Paint. An id listed only here would get a fully
// transparent icon, which ButtonImage would then cache as if it were a real one.
bool HasImage(UINT id) {
    switch (id) {
    case cmd::ID_FILE_NEW: case cmd::ID_FILE_OPEN: case cmd::ID_FILE_SAVE: case cmd::ID_FILE_PRINT:
    case cmd::ID_FILE_PRINT_LIST: case cmd::ID_EDIT_CUT: case cmd::ID_EDIT_COPY: case cmd::ID_EDIT_PASTE:
    case cmd::ID_EDIT_CLEAR: case cmd::ID_TEXT_BOLD: case cmd::ID_TEXT_ITALIC: case cmd::ID_TEXT_UNDERLINE:
    case cmd::ID_TEXT_SUPERSCRIPT: case cmd::ID_TEXT_SUBSCRIPT: case cmd::ID_INSERT_SYMBOL:
    case cmd::ID_TEXT_SHOW_INVISIBLES: case cmd::ID_CONFIGURE_BIBLIOGRAPHY: case cmd::ID_BIBLIOGRAPHY_PREVIEW:
    case cmd::ID_BIBLIOGRAPHY_PRINT: case cmd::ID_BIBLIOGRAPHY_SAVE: case cmd::ID_CONFIGURE_COPY_SPECIAL:
    case cmd::ID_COPY_FORMATTED_RECORDS: case cmd::ID_COPY_INTEXT_CITATION: case cmd::ID_VIEW_PREVIEW_PANE:
        return true;
    default:
        return false;
    }
}

QPixmap Render(UINT id, int scale) {
    QPixmap pixmap(16 * scale, 16 * scale);
    // A new pixmap has undefined contents, so it is cleared before anything is painted; the parts
    // left untouched let the button's background through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // With this scale Paint's 16 units fill the pixmap at either size: at scale 2 a shape 13 units
    // wide covers 26 of the 32 pixels. The shapes are drawn anew for each size, not enlarged from
    // the small image.
    p.scale(scale, scale);
    Paint(p, id);
    return pixmap;
}

}  // namespace

QIcon ButtonImage(UINT id) {
    // Kept for the life of the process (never destroyed after the
    // application object, which pixmaps must not outlive).
    static auto* cache = new std::map<UINT, QIcon>;
    // Ids without a picture leave before the lookup, so they add no entries to the cache.
    if (!HasImage(id)) return {};
    auto it = cache->find(id);
    if (it != cache->end()) return it->second;
    QIcon icon;
    // The icon holds both sizes, 16 and 32 pixels, and Qt picks the one that suits the size and
    // screen it draws for.
    icon.addPixmap(Render(id, 1));
    icon.addPixmap(Render(id, 2));
    return cache->emplace(id, icon).first->second;
}
