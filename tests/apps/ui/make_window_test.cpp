// The make window over a chain handed in (here a stand-in that reports its
// stages and hands back the probe cartridge): a video it cannot read is said
// in the window, which stays usable; a good one shows its facts, makes with
// a bar per stage and ends playing the cartridge; cancel stops the work.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <filesystem>

#include "machine_fixture.h"
#include "make_window.h"
#include "player_window.h"
#include "probe_ascii.h"
#include "stand_in_make_chain.h"
#include "temporary_folder.h"
#include "test_files.h"

namespace {

// Searches the whole child tree, so a button nested in an inner panel is found too. The first
// exact match wins and no match gives nullptr; the tests below use the result at once, so a label
// changed in the window must be changed here as well.
QPushButton* button(QWidget& window, const QString& text)
{
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

TEST(MakeWindow, RefusesAnUnreadableVideoInTheWindowThenMakesAGoodOneAndPlaysIt)
{
    TemporaryFolder folder;
    const std::string rom = (std::filesystem::path(folder.path()) / "probe.rom").string();
    write_file(rom, make_cartridge(probe_ascii::bytes, 0x8000));
    StandInChain chain;
    MakeWindow window(stand_in_start(chain, rom));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_FALSE(window.open_video("/videos/broken.mp4"));
    EXPECT_EQ(window.message(), "reelcart: /videos/broken.mp4: Invalid data found when processing input");
    EXPECT_FALSE(button(window, "Make cartridge")->isEnabled());

    ASSERT_TRUE(window.open_video("/videos/holiday.mp4"));
    bool shows_facts = false;
    for (QLabel* label : window.findChildren<QLabel*>())
        shows_facts = shows_facts || label->text().contains("1280 x 720, 1:15 long, sound: aac, 48000 Hz, 2 channels");
    EXPECT_TRUE(shows_facts);
    // Chosen by position among the window's combo boxes, so a box added ahead of it shifts the
    // index; the check on asked.type below would then fail.
    window.findChildren<QComboBox*>()[1]->setCurrentIndex(1);  // mapper 8k
    bool done = false;
    // Set before the click so that the end of the work cannot be missed. A make that fails leaves
    // done false, and the wait below runs out after 5 s.
    window.on_done = [&](bool made) { done = made; };
    QTest::mouseClick(button(window, "Make cartridge"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    // The chain fills asked while it works, and asked is a plain struct without a lock, so it is
    // read only after on_done has reported.
    EXPECT_EQ(chain.asked.video, "/videos/holiday.mp4");
    EXPECT_EQ(chain.asked.type, "8k");
    EXPECT_EQ(chain.asked.mbit, "");
    EXPECT_EQ(window.findChildren<QProgressBar*>().size(), 3u);
    for (QProgressBar* bar : window.findChildren<QProgressBar*>()) EXPECT_EQ(bar->value(), 100);
    ASSERT_NE(window.player(), nullptr);
    // More than 10 ticks shows that the cartridge is really running, not just that a player was
    // created.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.player()->ticks() > 10; }, 3000));
    EXPECT_TRUE(button(window, "Open folder")->isEnabled());
    EXPECT_TRUE(button(window, "Save ROM as…")->isEnabled());
    QTest::keyClick(window.player(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST(MakeWindow, CancelStopsTheWorkAndTheWindowStaysUsable)
{
    StandInChain chain;
    // Keeps the first stage ticking until it is told to cancel, so the work cannot finish before
    // the click on Cancel.
    chain.wait_for_cancel = true;
    MakeWindow window(stand_in_start(chain, "/nowhere.rom"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.open_video("/videos/holiday.mp4"));
    // Empty until on_done is called, which tells "not finished yet" from "finished without a
    // cartridge"; a plain bool starting at false could not.
    std::optional<bool> outcome;
    window.on_done = [&](bool made) { outcome = made; };
    window.make();
    EXPECT_TRUE(window.working());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.findChildren<QProgressBar*>().empty(); }, 2000));
    QTest::mouseClick(button(window, "Cancel"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000));
    EXPECT_FALSE(*outcome);
    EXPECT_EQ(window.message(), "Cancelled; nothing half-written was left behind.");
    EXPECT_TRUE(button(window, "Make cartridge")->isEnabled());
    EXPECT_EQ(window.player(), nullptr);
    EXPECT_TRUE(window.close());
}

}  // namespace
