// The player window driven by real key and drop events: space pauses and
// resumes the machine, R starts it again, F toggles full screen, Esc and the
// close button end it; a dropped file that is refused is said in the window
// while the cartridge plays on, and a good one takes its place.
#include <gtest/gtest.h>

#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "player_window.h"
#include "probe_player_start.h"

namespace {

// Waits until the window has run more than ticks.
bool runs_past(const PlayerWindow& window, std::uint64_t ticks)
{
    return QTest::qWaitFor([&] { return window.ticks() > ticks; }, 3000);
}

TEST(PlayerWindow, KeysPauseRestartToggleFullScreenAndEscCloses)
{
    PlayerWindow window(probe_player_start());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(runs_past(window, 20));

    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_TRUE(window.paused());
    const std::uint64_t held = window.ticks();
    QTest::qWait(150);
    EXPECT_EQ(window.ticks(), held);
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_FALSE(window.paused());
    EXPECT_TRUE(runs_past(window, held + 5));

    QTest::keyClick(&window, Qt::Key_R);
    EXPECT_LT(window.ticks(), 10u);
    EXPECT_TRUE(runs_past(window, 10));

    QTest::keyClick(&window, Qt::Key_F);
    EXPECT_TRUE(window.isFullScreen());
    QTest::keyClick(&window, Qt::Key_F);
    EXPECT_FALSE(window.isFullScreen());

    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST(PlayerWindow, TheCloseButtonEndsIt)
{
    PlayerWindow window(probe_player_start());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
}

TEST(PlayerWindow, ARefusedDropIsSaidInTheWindowAndAGoodOnePlaysInstead)
{
    PlayerWindow window(probe_player_start());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(runs_past(window, 30));

    const auto drop = [&](const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &dropped);
        return enter.isAccepted();
    };
    EXPECT_TRUE(drop("/tmp/bad.rom"));
    EXPECT_EQ(window.refusal(), "/tmp/bad.rom: the file is empty");
    const std::uint64_t before = window.ticks();
    EXPECT_TRUE(runs_past(window, before + 5)) << "the cartridge plays on";

    EXPECT_TRUE(drop("/tmp/good.rom"));
    EXPECT_EQ(window.refusal(), "");
    EXPECT_LT(window.ticks(), before);
    EXPECT_EQ(window.windowTitle(), "reelcart: good.rom");
}

}  // namespace
