// The player on a sound device (the null sink of a sound server of the
// test's own, which takes sound at a real device's pace): the device's
// clock paces the machine, the picture shown is the tick heard, a pause
// holds the clock, and a window that stalls is counted as an underrun.
// Its own program, so that Qt Multimedia meets the server first. Skipped,
// saying why, where PulseAudio is not installed.
#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "player_window.h"
#include "probe_player_start.h"
#include "virtual_sound.h"

namespace {

constexpr double ticks_per_second = 3579545.0 / 59736.0;

class PlayerSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sound_.installed()) GTEST_SKIP() << sound_.problem();
        ASSERT_NE(sound_.server(), "") << sound_.problem();
        sound_.use_in_this_process();
    }
    // Waits until the window's clock has played seconds.
    static bool plays_to(const PlayerWindow& window, double seconds)
    {
        return QTest::qWaitFor([&] { return window.playing_seconds() >= seconds; }, 30000);
    }
    VirtualSound sound_;
};

TEST_F(PlayerSound, TheDevicesClockPacesTheMachineAndAPauseHoldsIt)
{
    PlayerWindow window(probe_player_start());
    window.show();
    ASSERT_TRUE(window.has_sound()) << "the player took the sound server for no device";
    ASSERT_TRUE(plays_to(window, 2.5));

    // The ticks heard are the ticks of the sound played, within one; the
    // machine runs ahead of it by the device's buffer only (100 ms, about
    // 6 ticks, plus one tick waiting for room and the server's latency).
    const double heard_by_clock = window.playing_seconds() * ticks_per_second;
    EXPECT_LE(std::abs(static_cast<double>(window.heard_ticks()) - heard_by_clock), 1.0)
        << window.heard_ticks() << " heard, " << heard_by_clock << " by the clock";
    EXPECT_GE(window.ticks(), window.heard_ticks());
    EXPECT_LE(window.ticks() - window.heard_ticks(), 12u);

    QTest::keyClick(&window, Qt::Key_Space);
    ASSERT_TRUE(window.paused());
    const double held = window.playing_seconds();
    const std::uint64_t ticks = window.ticks();
    QTest::qWait(300);
    EXPECT_EQ(window.playing_seconds(), held);
    EXPECT_EQ(window.ticks(), ticks);
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_TRUE(plays_to(window, held + 0.5)) << "the sound goes on after the pause";
    EXPECT_GT(window.ticks(), ticks);
}

TEST_F(PlayerSound, AWindowThatStallsIsCountedAsAnUnderrunAndPlaysOn)
{
    PlayerWindow window(probe_player_start());
    window.show();
    ASSERT_TRUE(window.has_sound());
    ASSERT_TRUE(plays_to(window, 0.5));
    const int before = window.underruns();
    // Far longer than the device's buffer: it runs dry.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.underruns() > before; }, 5000));
    const double after = window.playing_seconds();
    EXPECT_TRUE(plays_to(window, after + 0.5));
}

TEST_F(PlayerSound, RestartStartsTheClockAgain)
{
    PlayerWindow window(probe_player_start());
    window.show();
    ASSERT_TRUE(plays_to(window, 1.0));
    QTest::keyClick(&window, Qt::Key_R);
    EXPECT_LT(window.playing_seconds(), 0.5);
    EXPECT_LT(window.ticks(), 10u);
    ASSERT_TRUE(plays_to(window, 1.0));
    EXPECT_LE(std::abs(static_cast<double>(window.heard_ticks()) - window.playing_seconds() * ticks_per_second), 1.0);
}

}  // namespace
