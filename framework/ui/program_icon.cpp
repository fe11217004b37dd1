/*
 * Paints the icon from a fixed list of filled, optionally rounded rectangles on a 64 x 64 grid,
 * once for each pixel size, and collects the pixmaps in one QIcon.
 */
#include "framework/ui/program_icon.h"

#include <QPainter>
#include <QPixmap>

namespace {

// The shapes of resources/desktop/bibrex.svg on its 64 x 64 grid.
struct Shape {
    QRectF rect;
    qreal radius;
    QRgb colour;
};
constexpr QRgb kCard = 0xffffffff;
constexpr QRgb kLine = 0xff7f9fc7;
constexpr QRgb kTab = 0xffd23c2c;
// Painted in this order, later shapes over earlier ones: the tab has to follow the card whose top
// edge it covers.
const Shape kShapes[] = {
    {{4, 4, 56, 56}, 10, kProgramIconBoxColour},
    {{14, 12, 36, 40}, 3, kCard},
    {{19, 22, 26, 4}, 0, kProgramIconBoxColour},
    {{19, 31, 26, 4}, 0, kLine},
    {{19, 40, 18, 4}, 0, kLine},
    {{38, 8, 8, 14}, 0, kTab},
};

QPixmap Paint(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.scale(size / 64.0, size / 64.0);
    for (const Shape& shape : kShapes) {
        painter.setBrush(QColor::fromRgba(shape.colour));
        painter.drawRoundedRect(shape.rect, shape.radius, shape.radius);
    }
    return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(Paint(size));
    return icon;
}
