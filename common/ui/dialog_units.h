#pragma once
// Dialog units: positions and sizes scale with the dialog's font, so a
// layout written once fits any font. A horizontal unit is a quarter of the
// average character width, a vertical unit an eighth of the line height.
#include <QFont>
#include <QRect>
#include <QSize>

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    int x(int units) const { return units * char_width_ / 4; }
    int y(int units) const { return units * line_height_ / 8; }
    QRect rect(int left, int top, int width, int height) const;
    QSize size(int width, int height) const;

    int char_width() const { return char_width_; }
    int line_height() const { return line_height_; }

private:
    int char_width_;
    int line_height_;
};
