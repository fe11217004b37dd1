/*
 * Paints small record list pictures with QPainter instead of loading them. A button request first
 * passes the list of known commands, then the cache; on a miss the picture is drawn at two scales
 * from a single set of 16 x 16 coordinates and kept as one icon. The mark image takes a shorter
 * path: it is painted anew at each call and shares only the check box drawing with the buttons.
 */
#include "records/ui/record_list_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <map>

#include "records/db_command_state.h"
#include "resources/commands.h"

namespace {

const QColor kInk(40, 40, 40);
const QColor kTick(0, 120, 0);
const QColor kBoxFill(255, 255, 255);
const QColor kBoxEdge(96, 96, 96);

// A check box of side `side` at (x, y), ticked or not.
void MarkBox(QPainter& p, qreal x, qreal y, qreal side, bool ticked) {
    // The half pixel shift puts the 1 pixel outline on whole pixels: at x 1 and side 12 the
    // rectangle runs from 1.5 to 12.5, so the line covers pixels 1 to 12.
    p.setPen(QPen(kBoxEdge, 1));
    p.setBrush(kBoxFill);
    p.drawRect(QRectF(x + 0.5, y + 0.5, side - 1, side - 1));
    if (!ticked) return;
    // The 12 pixel box of the mark column gets the 2.0 stroke, the 9 and 10 pixel boxes of the
    // buttons the thinner 1.5.
    QPen pen(kTick, side >= 12 ? 2.0 : 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(x + side * 0.22, y + side * 0.52);
    tick.lineTo(x + side * 0.42, y + side * 0.74);
    tick.lineTo(x + side * 0.80, y + side * 0.26);
    p.drawPath(tick);
}

// A triangle pointing left (dir -1) or right (dir 1) centred on cx.
void Arrow(QPainter& p, qreal cx, int dir) {
    QPolygonF tri;
    // The first point is the tip: with cx 9 and dir -1 it lies at x 6 and the base at x 12. The
    // base spans y 3 to 13, the same height as the bar.
    tri << QPointF(cx + 3 * dir, 8) << QPointF(cx - 3 * dir, 3) << QPointF(cx - 3 * dir, 13);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPolygon(tri);
}

void Bar(QPainter& p, qreal x) { p.fillRect(QRectF(x, 3, 1.6, 10), kInk); }

void Draw(QPainter& p, UINT id) {
    switch (id) {
    case ID_DB_CLEAR_MARKED:
        MarkBox(p, 1, 1, 14, false);
        p.setPen(QPen(QColor(180, 0, 0), 1.8));
        p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
        p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
        break;
    case cmd::ID_RECORD_MARK_ALL:
        // Painted from back to front: each filled box covers part of the one before, which makes
        // them look stacked.
        MarkBox(p, 5, 0, 10, true);
        MarkBox(p, 3, 3, 10, true);
        MarkBox(p, 1, 6, 10, true);
        break;
    case cmd::ID_RECORD_TOGGLE_MARKS:
        MarkBox(p, 0, 4, 9, true);
        MarkBox(p, 7, 4, 9, false);
        break;
    case cmd::ID_CONFIGURE_RECORD_LIST:
        p.setPen(QPen(kBoxEdge, 1));
        p.setBrush(kBoxFill);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.fillRect(QRectF(2, 3, 12, 3), QColor(70, 100, 170));
        p.setPen(QPen(kBoxEdge, 1));
        p.drawLine(QPointF(6.5, 6), QPointF(6.5, 13));
        p.drawLine(QPointF(10.5, 6), QPointF(10.5, 13));
        break;
    case cmd::ID_RECORD_FIND:
        p.setPen(QPen(kInk, 1.6));
        p.setBrush(QColor(200, 225, 255));
        p.drawEllipse(QRectF(2, 2, 8, 8));
        p.setPen(QPen(kInk, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
        break;
    case cmd::ID_RECORD_TOOLBAR_FIRST:
        Bar(p, 3);
        Arrow(p, 9, -1);
        break;
    case cmd::ID_RECORD_TOOLBAR_PREVIOUS:
        Arrow(p, 8, -1);
        break;
    case cmd::ID_RECORD_TOOLBAR_NEXT:
        Arrow(p, 8, 1);
        break;
    case cmd::ID_RECORD_TOOLBAR_LAST:
        Arrow(p, 7, 1);
        Bar(p, 11.4);
        break;
    default:
        break;
    }
}

// Must name the same commands as the cases in Draw. One listed only here would yield a fully
// transparent icon, one only in Draw would never be painted.
bool HasButtonImage(UINT id) {
    switch (id) {
    case ID_DB_CLEAR_MARKED:
    case cmd::ID_RECORD_MARK_ALL:
    case cmd::ID_RECORD_TOGGLE_MARKS:
    case cmd::ID_CONFIGURE_RECORD_LIST:
    case cmd::ID_RECORD_FIND:
    case cmd::ID_RECORD_TOOLBAR_FIRST:
    case cmd::ID_RECORD_TOOLBAR_PREVIOUS:
    case cmd::ID_RECORD_TOOLBAR_NEXT:
    case cmd::ID_RECORD_TOOLBAR_LAST:
        return true;
    default:
        return false;
    }
}

QPixmap Render(UINT id, int scale) {
    QPixmap pixmap(16 * scale, 16 * scale);
    // Set before the painter starts, so that Draw keeps its 16 x 16 coordinates: at scale 2 the
    // pixmap has 32 x 32 pixels, and the painter doubles everything.
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    Draw(p, id);
    return pixmap;
}

}  // namespace

QPixmap RecordMarkImage(bool marked) {
    QPixmap pixmap(kRecordMarkImageSize, kRecordMarkImageSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    MarkBox(p, 1, 1, kRecordMarkImageSize - 2, marked);
    return pixmap;
}

QIcon RecordListButtonImage(UINT id) {
    if (!HasButtonImage(id)) return {};
    // Kept for the life of the process (never destroyed after the
    // application object, which pixmaps must not outlive).
    static auto* cache = new std::map<UINT, QIcon>;
    auto it = cache->find(id);
    if (it != cache->end()) return it->second;
    QIcon icon;
    icon.addPixmap(Render(id, 1));
    // The second rendering serves high density screens, where Qt would otherwise enlarge the 16
    // pixel one.
    icon.addPixmap(Render(id, 2));
    return cache->emplace(id, icon).first->second;
}
