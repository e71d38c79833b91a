/*
 * Drives real widgets with QTest events and reports trouble as test failures. A window is shown
 * and activated first, then a button is looked up by its label and clicked, or text is typed. A
 * failed lookup yields nullptr, which click turns into another failure instead of a crash.
 */
#include "ui_test_support.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

QAbstractButton* button_labelled(const QWidget& window, const QString& label, const QString& group)
{
    QRect area;
    if (!group.isEmpty()) {
        for (const QGroupBox* box : window.findChildren<QGroupBox*>())
            if (box->title() == group)
                area = box->geometry();
        EXPECT_FALSE(area.isNull()) << "no group " << group.toStdString();
    }
    std::vector<QAbstractButton*> found;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->text() != label)
            continue;
        // The group's geometry is relative to its parent, so comparing it with a point in window
        // coordinates holds for group boxes placed directly in the window. Without a group the
        // area stays null and the label alone decides.
        const QPoint middle = button->mapTo(&window, button->rect().center());
        if (area.isNull() || area.contains(middle))
            found.push_back(button);
    }
    EXPECT_EQ(found.size(), 1u) << "buttons labelled " << label.toStdString();
    return found.size() == 1 ? found.front() : nullptr;
}

void click(QAbstractButton* button)
{
    if (button == nullptr) {
        ADD_FAILURE() << "no button to click";
        return;
    }
    QPoint point = button->rect().center();
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    if (radio || qobject_cast<QCheckBox*>(button) != nullptr) {
        QStyleOptionButton option;
        option.initFrom(button);
        // The style knows where it draws the indicator; the middle of a wide radio button or check
        // box may lie outside the part that reacts.
        point = button->style()
                    ->subElementRect(radio ? QStyle::SE_RadioButtonIndicator
                                           : QStyle::SE_CheckBoxIndicator,
                                     &option, button)
                    .center();
    }
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, point);
}

void show_and_activate(QWidget& window)
{
    window.show();
    window.activateWindow();
    // A window that never comes up would make every later click miss.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << "the window was never exposed";
    // A failed ASSERT leaves only this function; the calling test carries on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << "the window never became active";
}

void type_text(QWidget* widget, const QString& text)
{
    for (const QChar character : text) {
        // Characters such as kana have no key code of their own, so the text of the event carries
        // them.
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
    }
}
