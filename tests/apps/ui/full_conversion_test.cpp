// Whole conversions started from the converter dialog with the real
// conversion. The progress clock advances one millisecond per reading, so
// refresh ticks come every hundred or so samples on any machine.
#include <cmath>
#include <filesystem>
#include <fstream>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "converter_dialog.h"
#include "dialog_controls.h"
#include "run_conversion.h"
#include "temporary_folder.h"
#include "test_files.h"
#include "ui_test_support.h"
#include "wav_bytes.h"

namespace {

namespace fs = std::filesystem;

// Also the number of bytes in the input's sample data, from which the expected output sizes are
// worked out.
constexpr int sample_count = 3000;

class FullConversion : public testing::Test {
protected:
    // The clock keeps its count in the lambda's own capture, hence mutable; its first reading is
    // 1. Progress therefore depends on how often the clock is read, not on the machine's speed.
    FullConversion()
        : dialog(prompts, ConversionCommands{conversion_busy, run_conversion},
                 [readings = std::int64_t{0}]() mutable { return ++readings; })
    {
        std::vector<std::uint8_t> frames;
        // A sine around the midpoint 128 of unsigned 8-bit samples; the values stay between 28 and
        // 228, so the cast cannot overflow.
        for (int i = 0; i < sample_count; ++i)
            frames.push_back(static_cast<std::uint8_t>(128 + 100 * std::sin(i * 0.05)));
        const auto wav = wav_bytes::make_wav(1, 8, 8000, frames);
        write_file("song.wav", wav);

        show_and_activate(dialog);
        find_control<QLineEdit>(dialog, converter_id::path)->setFocus();
        // The two trailing spaces are deliberate input: the outputs are still expected under names
        // made from "song".
        type_text(find_control<QLineEdit>(dialog, converter_id::path), QStringLiteral("song.wav  "));
    }
    QAbstractButton* button(const char* label) { return button_labelled(dialog, QString::fromUtf8(label)); }

    TemporaryFolder folder_{TemporaryFolder::Enter::yes};  // made before the dialog, gone after it
    FakePrompts prompts;
    ConverterDialog dialog;
};

TEST_F(FullConversion, WritesTheThreeFilesShowsProgressAndIgnoresASecondConvert)
{
    // The timer's lambda writes these by reference, which works because it runs inside the click
    // below, while both locals are alive.
    QString progress_seen;
    bool modeless = false;
    // Runs at the first tick that handles events.
    QTimer::singleShot(0, [&] {
        if (ProgressWindow* window = dialog.progress().window()) {
            progress_seen = window->text();
            modeless = window->isVisible() && !window->isModal();
        }
        // A second press while the first conversion is still running; the single message expected
        // below shows that it started nothing.
        click(button("変換"));
    });
    // Returns only when the conversion has ended, so the results can be checked straight after it.
    // The zero timer has to be set beforehand, and fires once the running conversion handles
    // events.
    click(button("変換"));

    EXPECT_TRUE(progress_seen.startsWith(QStringLiteral("進行度"))) << progress_seen.toStdString();
    EXPECT_TRUE(progress_seen.endsWith(QStringLiteral("%")));
    EXPECT_TRUE(modeless);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("終了しました"));
    EXPECT_EQ(prompts.messages[0].icon, MessageIcon::none);
    EXPECT_EQ(prompts.messages[0].caption, QStringLiteral("trivox"));
    // A 44-byte WAV header and two bytes for each sample: 44 + 2 x 3000 = 6044.
    EXPECT_EQ(fs::file_size("song_test.wav"), 44u + 2u * sample_count);
    EXPECT_EQ(fs::file_size("song.bin"), static_cast<std::uintmax_t>(sample_count));
    EXPECT_EQ(fs::file_size("psgtable.bin"), 768u);
    EXPECT_EQ(dialog.progress().window(), nullptr);
    // The busy state lies outside the dialog, so it must be cleared for a later conversion to
    // start.
    EXPECT_FALSE(conversion_busy());
}

TEST_F(FullConversion, ExitDuringTheSearchCancelsAndWritesNothing)
{
    // Presses 終了 from inside the running conversion; there it cancels the work and leaves the
    // dialog open, as the checks below require.
    QTimer::singleShot(0, [&] { click(button("終了")); });
    click(button("変換"));

    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("中止しました"));
    EXPECT_EQ(prompts.messages[0].icon, MessageIcon::none);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(fs::exists("song_test.wav"));
    EXPECT_FALSE(fs::exists("song.bin"));
    EXPECT_FALSE(fs::exists("psgtable.bin"));

    // The dialog works as before.
    click(button("変換"));
    // The list still holds the message of the cancelled run, so the new one is the second.
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].text, QStringLiteral("終了しました"));
    EXPECT_TRUE(fs::exists("psgtable.bin"));
}

TEST_F(FullConversion, AWrongSuffixGetsTheWarning)
{
    // setText() replaces the name typed by the fixture, leaving a suffix one letter short of
    // ".wav".
    find_control<QLineEdit>(dialog, converter_id::path)->setText(QStringLiteral("song.wa"));
    click(button("変換"));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("ＷＡＶＥファイルを指定して下さい"));
    EXPECT_EQ(prompts.messages[0].icon, MessageIcon::warning);
    EXPECT_EQ(prompts.messages[0].caption, QStringLiteral("trivox"));
}

}  // namespace
