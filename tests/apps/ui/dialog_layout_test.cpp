// Every control of every window: visible, inside its window, clear of its
// neighbours (a group box may only frame the controls that sit wholly in
// it) and wide enough for its text. Each window is also saved as a
// screenshot beside the test binary for a person to look at.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <gtest/gtest.h>

#include "dialog_units.h"
#include "dialog_windows.h"

namespace {

std::string describe(const QWidget* widget)
{
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(widget)) text = label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget)) text = group->title();
    return (widget->metaObject()->className() + QStringLiteral(" ") + widget->objectName() +
            QStringLiteral(" \"") + text + QStringLiteral("\""))
        .toStdString();
}

// The least width that shows the text whole, from the font and the style's
// measures rather than from the widget's own size hint.
int width_needed(const QWidget* widget)
{
    const QFontMetrics metrics(widget->font());
    const QStyle* style = widget->style();
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return metrics.horizontalAdvance(label->text());
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        return metrics.horizontalAdvance(group->title()) + 2 * metrics.averageCharWidth();
    if (auto* radio = qobject_cast<const QRadioButton*>(widget))
        return style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, widget) +
               style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, widget) +
               metrics.horizontalAdvance(radio->text());
    if (auto* check = qobject_cast<const QCheckBox*>(widget))
        return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget) +
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, widget) +
               metrics.horizontalAdvance(check->text());
    if (auto* button = qobject_cast<const QPushButton*>(widget))
        return metrics.horizontalAdvance(button->text()) +
               2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget) +
               style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, widget);
    return 0;  // edit boxes scroll
}

TEST(DialogLayout, EveryControlIsVisibleInsideClearOfOthersAndWideEnough)
{
    auto all = make_dialog_windows();
    for (auto& [name, window] : all->windows) {
        SCOPED_TRACE(name);
        show_and_activate(*window);
        const QString shot = QStringLiteral(UI_SCREENSHOT_DIR "/") + QString::fromUtf8(name) +
                             QStringLiteral(".png");
        EXPECT_TRUE(window->grab().save(shot)) << shot.toStdString();

        const auto controls = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        ASSERT_FALSE(controls.empty());
        for (const QWidget* control : controls) {
            SCOPED_TRACE(describe(control));
            EXPECT_TRUE(control->isVisible());
            EXPECT_TRUE(window->rect().contains(control->geometry()));
            EXPECT_GE(control->contentsRect().width(), width_needed(control));
            EXPECT_GE(control->height(), QFontMetrics(control->font()).height());
            for (const QWidget* other : controls) {
                if (other == control || !control->geometry().intersects(other->geometry()))
                    continue;
                const bool framed = (qobject_cast<const QGroupBox*>(other) != nullptr &&
                                     other->geometry().contains(control->geometry())) ||
                                    (qobject_cast<const QGroupBox*>(control) != nullptr &&
                                     control->geometry().contains(other->geometry()));
                EXPECT_TRUE(framed) << "overlaps " << describe(other);
            }
        }
    }
}

// A 1366 x 768 laptop screen leaves about 700 pixels between the title bar
// and the task bar: every window fits there whole, create and quit buttons
// included. Its units stay about square, as the dialog units of the font the
// dialogs were drawn with are, so that the windows keep their proportions.
TEST(DialogLayout, EveryWindowFitsALaptopScreenAndKeepsItsProportions)
{
    auto all = make_dialog_windows();
    for (auto& [name, window] : all->windows) {
        SCOPED_TRACE(name);
        EXPECT_LE(window->height(), 700);
        EXPECT_LE(window->width(), 1366);
        const DialogUnits units(window->font());
        const double across = units.x(100), down = units.y(100);
        EXPECT_GE(across / down, 0.8) << across << " x " << down;
        EXPECT_LE(across / down, 1.25) << across << " x " << down;
    }
}

}  // namespace
