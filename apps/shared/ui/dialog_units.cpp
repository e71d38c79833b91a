#include "dialog_units.h"

#include <QFontInfo>
#include <QFontMetrics>

DialogUnits::DialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    // The average width over the 52 Latin letters, rounded to the nearest
    // pixel, as dialog templates have always measured it.
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    char_width_ = (letters / 26 + 1) / 2;
    pixel_size_ = QFontInfo(font).pixelSize();
}

QRect DialogUnits::rect(int left, int top, int width, int height) const
{
    // Both edges are converted, so neighbours that touch in units touch in pixels.
    const int l = x(left);
    const int t = y(top);
    return QRect(l, t, x(left + width) - l, y(top + height) - t);
}

QSize DialogUnits::size(int width, int height) const
{
    return QSize(x(width), y(height));
}
