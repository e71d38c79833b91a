#pragma once
// Dialog units: positions and sizes scale with the dialog's font, so a
// layout written once fits any font. A horizontal unit is a quarter of the
// average character width, a vertical unit an eighth of the font's pixel
// size (its em height). The line height would be wrong for it: the Japanese
// faces add a third of the em as line spacing, which stretched the builder
// dialog past the height of a 1366 x 768 screen.
#include <QFont>
#include <QRect>
#include <QSize>

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    int x(int units) const { return units * char_width_ / 4; }
    int y(int units) const { return units * pixel_size_ / 8; }
    QRect rect(int left, int top, int width, int height) const;
    QSize size(int width, int height) const;

    int char_width() const { return char_width_; }
    int pixel_size() const { return pixel_size_; }

private:
    int char_width_;
    int pixel_size_;
};
