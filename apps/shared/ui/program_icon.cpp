/*
 * Paints the two program icons with QPainter, each from a drawing function that works in fixed 64
 * x 64 coordinates. make_icon calls the given function once for each pixel size under a scaled
 * painter, so small icons are redrawn from the shapes, not shrunk from a larger bitmap. Pixmaps
 * need the GUI application, so it must exist before either icon is asked for.
 */
#include "program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

const int icon_sizes[] = {16, 24, 32, 48, 64};

void draw_cartridge(QPainter& painter)
{
    // Drawn on a 64 x 64 canvas.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x30, 0x30, 0x38));
    QPainterPath body;
    body.moveTo(8, 4);
    body.lineTo(56, 4);
    body.lineTo(56, 52);
    body.lineTo(50, 60);
    body.lineTo(14, 60);
    body.lineTo(8, 52);
    body.closeSubpath();
    painter.drawPath(body);
    painter.setBrush(QColor(0xe8, 0xa0, 0x20));
    painter.drawRect(14, 10, 36, 30);
    painter.setBrush(QColor(0x20, 0x20, 0x20));
    // x takes 16, 24, 32, 40 and 48, giving squares 4 wide with gaps of 4 in both rows.
    for (int x = 16; x < 50; x += 8) {
        painter.drawRect(x, 12, 4, 4);
        painter.drawRect(x, 34, 4, 4);
    }
    painter.setBrush(QColor(0x40, 0x90, 0xe0));
    painter.drawRect(18, 19, 28, 12);
    painter.setBrush(QColor(0xc0, 0xc0, 0x40));
    painter.drawRect(16, 50, 32, 6);
}

void draw_voice(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x18, 0x40, 0x60));
    painter.drawRoundedRect(2, 2, 60, 60, 10, 10);
    const QColor bars[] = {QColor(0xe0, 0x50, 0x50), QColor(0x50, 0xd0, 0x60),
                           QColor(0x60, 0x90, 0xf0)};
    const int heights[] = {34, 46, 24};
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(bars[i]);
        // y grows downwards, so a top of 54 - height puts the foot of each bar at 54; the left
        // edges are 12, 27 and 42.
        painter.drawRect(12 + i * 15, 54 - heights[i], 11, heights[i]);
    }
    painter.setPen(QPen(QColor(0xff, 0xff, 0xff), 3));
    // drawPath fills open curves too, so the last bar's brush would otherwise colour the area
    // under the wave.
    painter.setBrush(Qt::NoBrush);
    QPainterPath wave;
    wave.moveTo(6, 30);
    wave.cubicTo(18, 6, 26, 54, 38, 30);
    wave.cubicTo(46, 14, 52, 40, 58, 30);
    painter.drawPath(wave);
}

QIcon make_icon(void (*draw)(QPainter&))
{
    QIcon icon;
    for (int size : icon_sizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 64.0, size / 64.0);
        draw(painter);
        // The painter must let go of the pixmap before the icon takes it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

QIcon reelcart_icon()
{
    return make_icon(draw_cartridge);
}

QIcon trivox_icon()
{
    return make_icon(draw_voice);
}
