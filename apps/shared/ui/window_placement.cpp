/*
 * Chooses where a window opens beside its owner: place_beside is plain rectangle arithmetic, and
 * move_beside feeds it the widgets' geometry.
 */
#include "window_placement.h"

#include <QScreen>

#include <algorithm>

QPoint place_beside(const QRect& owner_frame, const QSize& size, const QRect& screen, int gap)
{
    // QRect::right() is left + width - 1, hence the + 1: an owner at 100 and 300 wide has right()
    // 399, so with a gap of 8 the window starts at 408.
    const QPoint candidates[] = {
        {owner_frame.right() + 1 + gap, owner_frame.top()},
        {owner_frame.left() - gap - size.width(), owner_frame.top()},
        {owner_frame.left(), owner_frame.bottom() + 1 + gap},
        {owner_frame.left(), owner_frame.top() - gap - size.height()},
    };
    for (const QPoint& corner : candidates)
        if (screen.contains(QRect(corner, size)))
            return corner;
    const QPoint right = candidates[0];
    // std::clamp needs low <= high; the max keeps that true for a window larger than the screen,
    // which then sits at the left or top edge.
    return {std::clamp(right.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())),
            std::clamp(right.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()))};
}

void move_beside(QWidget& window, const QWidget& owner)
{
    // The window's frame is not known before it is first shown; the title
    // bar and borders the owner has are a fair guess for it.
    const QRect owner_frame = owner.frameGeometry();
    const QSize decoration = owner_frame.size() - owner.size();
    const QSize frame = window.size() + decoration;
    const QScreen* screen = owner.screen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(owner_frame.topLeft(), frame * 4);
    window.move(place_beside(owner_frame, frame, area, 8));
}
