#pragma once
// Where a small window opens next to the dialog that owns it, so that it
// covers none of the dialog's controls: to its right, else to its left, else
// below, else above, whichever first lies wholly on the screen; failing all,
// to the right, pushed back onto the screen.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

// The top left corner of a frame of `size` beside `owner_frame`, `gap`
// pixels away, on `screen` (all in screen coordinates).
QPoint place_beside(const QRect& owner_frame, const QSize& size, const QRect& screen, int gap);

// Moves `window` (not yet shown) beside `owner` on owner's screen.
void move_beside(QWidget& window, const QWidget& owner);
