// The converter dialog and its progress window, with a stand-in conversion
// that advances a test clock by 30 ms per sample. The stand-in keeps the
// contract of the real one (busy flag, one message, cancel exit), so these
// tests show what the dialog does at each progress tick.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "converter_dialog.h"
#include "dialog_controls.h"
#include "progress_text.h"
#include "ui_test_support.h"
#include "window_placement.h"

namespace {

struct FakeConversion {
    std::int64_t clock = 0;
    bool busy = false;
    int samples = 20;
    int calls = 0;
    ProgressTicker* ticker = nullptr;
    // Actions posted to the event queue after a given sample; they run
    // whenever the dialog next handles events.
    std::map<int, std::function<void()>> post_after;
    // After each sample: the progress window's text ("" when none is open).
    std::vector<QString> texts;
    int current_sample = 0;
    int last_sample = 0;

    bool run(std::string_view path, ProgressSink& progress, MessageSink& messages)
    {
        ++calls;
        if (busy) return false;
        if (!path.ends_with(".wav")) {
            messages.show_message("ＷＡＶＥファイルを指定して下さい", MessageIcon::warning);
            return false;
        }
        progress.open_progress();
        busy = true;
        texts.clear();
        for (current_sample = 1; current_sample <= samples; ++current_sample) {
            clock += 30;
            if (const auto action = post_after.find(current_sample); action != post_after.end())
                QTimer::singleShot(0, action->second);
            const ProgressAnswer answer = progress.progress_tick(current_sample * 100.0 / samples);
            texts.push_back(ticker->window() != nullptr ? ticker->window()->text() : QString());
            if (answer == ProgressAnswer::cancel) {
                last_sample = current_sample;
                messages.show_message("中止しました", MessageIcon::none);
                busy = false;
                return false;
            }
        }
        last_sample = samples;
        progress.close_progress();
        messages.show_message("終了しました", MessageIcon::none);
        busy = false;
        return true;
    }
};

class ConverterDialogTest : public testing::Test {
public:
    ConverterDialogTest()
        : dialog(prompts,
                 ConversionCommands{[this] { return fake.busy; },
                                    [this](std::string_view path, ProgressSink& progress,
                                           MessageSink& messages) {
                                        return fake.run(path, progress, messages);
                                    }},
                 [this] { return fake.clock; })
    {
        fake.ticker = &dialog.progress();
        show_and_activate(dialog);
        path()->setText(QStringLiteral("/tmp/song.wav"));
    }

    QLineEdit* path() { return find_control<QLineEdit>(dialog, converter_id::path); }
    // A button of the dialog, found by its label as a user finds it.
    QAbstractButton* button(const char* label) { return button_labelled(dialog, QString::fromUtf8(label)); }
    std::vector<QString> message_texts() const
    {
        std::vector<QString> texts;
        for (const auto& shown : prompts.messages) texts.push_back(shown.text);
        return texts;
    }

    FakePrompts prompts;
    FakeConversion fake;
    ConverterDialog dialog;
};

// The path box and the browse button stay usable during a conversion, so
// the progress window must not cover them, nor any other part of the dialog.
TEST_F(ConverterDialogTest, ProgressWindowOpensBesideTheDialog)
{
    QRect window_frame, dialog_frame;
    fake.post_after[1] = [&] {
        ProgressWindow* window = dialog.progress().window();
        ASSERT_NE(window, nullptr);
        window_frame = window->frameGeometry();
        dialog_frame = dialog.frameGeometry();
    };
    click(button("変換"));
    ASSERT_FALSE(window_frame.isEmpty());
    EXPECT_FALSE(window_frame.intersects(dialog_frame));
}

TEST(WindowPlacement, RightOfTheOwnerElseLeftElseBelowElseAbove)
{
    const QSize size(200, 80);
    const QRect owner(300, 200, 300, 150);
    const struct {
        QRect screen;
        QPoint corner;
    } cases[] = {
        {QRect(0, 0, 1366, 768), QPoint(608, 200)},   // room on the right
        {QRect(0, 0, 800, 768), QPoint(92, 200)},     // the right is off the screen
        {QRect(250, 0, 450, 768), QPoint(300, 358)},  // neither side: below
        {QRect(250, 0, 450, 400), QPoint(300, 112)},  // nor below: above
        {QRect(250, 250, 450, 150), QPoint(500, 250)},  // nowhere: right, pushed onto the screen
    };
    for (const auto& c : cases)
        EXPECT_EQ(place_beside(owner, size, c.screen, 8), c.corner)
            << c.screen.width() << " x " << c.screen.height();
}

TEST_F(ConverterDialogTest, ProgressWindowIsModelessAndRefreshedAtMostEvery100Ms)
{
    bool seen_modeless = false;
    fake.post_after[1] = [&] {
        ProgressWindow* window = dialog.progress().window();
        ASSERT_NE(window, nullptr);
        seen_modeless = window->isVisible() && !window->isModal() &&
                        window->windowModality() == Qt::NonModal &&
                        window->windowTitle() == QStringLiteral("Dialog") &&
                        window->parentWidget() == &dialog;
    };
    click(button("変換"));
    EXPECT_TRUE(seen_modeless);

    // 30 ms per sample: a refresh when more than 100 ms have passed, i.e.
    // at every fourth sample, showing that sample's percentage.
    ASSERT_EQ(fake.texts.size(), 20u);
    for (int sample = 1; sample <= 20; ++sample) {
        const int refreshed = sample / 4 * 4;
        const QString expected = refreshed == 0 ? QString()
                                                : QString::fromStdString(progress_text(refreshed * 5.0));
        EXPECT_EQ(fake.texts[sample - 1], expected) << sample;
    }
    EXPECT_EQ(fake.texts[3], QStringLiteral("進行度20.0000%"));
    EXPECT_EQ(dialog.progress().window(), nullptr);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("終了しました"));
    EXPECT_EQ(prompts.messages[0].caption, QStringLiteral("trivox"));
    EXPECT_EQ(prompts.messages[0].icon, MessageIcon::none);
    EXPECT_EQ(prompts.messages[0].owner, &dialog);
}

TEST_F(ConverterDialogTest, EventsAreHandledOnlyAtRefreshTicks)
{
    std::vector<int> handled_at;
    for (int sample : {1, 2, 5, 9})
        fake.post_after[sample] = [&] { handled_at.push_back(fake.current_sample); };
    click(button("変換"));
    EXPECT_EQ(handled_at, (std::vector<int>{4, 4, 8, 12}));
}

TEST_F(ConverterDialogTest, EachWayOfCancellingClosesTheWindowAndStopsAtTheNextTick)
{
    struct Way {
        const char* name;
        std::function<void(ConverterDialogTest&)> act;
        bool dialog_stays;
    };
    const Way ways[] = {
        {"progress window Cancel",
         [](ConverterDialogTest& t) {
             click(button_labelled(*t.dialog.progress().window(), QStringLiteral("キャンセル")));
         },
         true},
        {"progress window close box", [](ConverterDialogTest& t) { t.dialog.progress().window()->close(); },
         true},
        {"終了", [](ConverterDialogTest& t) { click(t.button("終了")); }, true},
        {"dialog close box", [](ConverterDialogTest& t) { t.dialog.close(); }, false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        show_and_activate(dialog);
        prompts.messages.clear();
        QPointer<ProgressWindow> window;
        bool gone_at_once = false;
        fake.post_after.clear();
        fake.post_after[2] = [&] {
            window = dialog.progress().window();
            way.act(*this);
            gone_at_once = dialog.progress().window() == nullptr && (window == nullptr || !window->isVisible());
        };
        click(button("変換"));
        EXPECT_TRUE(gone_at_once);
        // The cancel was taken at the tick of sample 4; the next tick that
        // is more than 100 ms later answers cancel.
        EXPECT_EQ(fake.last_sample, 8);
        EXPECT_EQ(message_texts(), std::vector<QString>{QStringLiteral("中止しました")});
        EXPECT_EQ(dialog.isVisible(), way.dialog_stays);
        EXPECT_FALSE(fake.busy);

        // Afterwards the dialog works as before: a new conversion runs through.
        show_and_activate(dialog);
        prompts.messages.clear();
        fake.post_after.clear();
        click(button("変換"));
        EXPECT_EQ(fake.last_sample, 20);
        EXPECT_EQ(message_texts(), std::vector<QString>{QStringLiteral("終了しました")});
    }
}

TEST_F(ConverterDialogTest, ConvertDuringAConversionIsANoOp)
{
    fake.post_after[2] = [&] { click(button("変換")); };
    click(button("変換"));
    EXPECT_EQ(fake.calls, 2);
    EXPECT_EQ(fake.last_sample, 20);
    EXPECT_EQ(message_texts(), std::vector<QString>{QStringLiteral("終了しました")});
}

TEST_F(ConverterDialogTest, AQuitRequestDuringAConversionEndsTheProgramAfterIt)
{
    // The quit request taken at a tick is kept for the dialog's own event
    // loop: the conversion runs to its end, then the loop returns.
    fake.post_after[2] = [] { QCoreApplication::exit(0); };
    bool stuck = false;
    QTimer::singleShot(0, [&] { click(button("変換")); });
    QTimer::singleShot(10000, [&] {  // only if the request was lost
        stuck = true;
        dialog.reject();
    });
    dialog.exec();
    // Qt keeps refusing to start event loops after an exit until the
    // application's own loop has run once; later tests need them.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_FALSE(stuck);
    EXPECT_EQ(fake.last_sample, 20);
    EXPECT_EQ(message_texts(), std::vector<QString>{QStringLiteral("終了しました")});
}

TEST(ProgressTicker, RefreshesOnlyMoreThan100MsAfterTheClockReadAfterTheLastEvents)
{
    std::int64_t clock = 1000;
    ProgressTicker ticker(nullptr, [&] { return clock; });
    ticker.open_progress();
    ASSERT_NE(ticker.window(), nullptr);
    // The events of the first refresh take 50 ms; the next refresh counts
    // from the clock read after them.
    QTimer::singleShot(0, [&] { clock += 50; });
    struct Tick {
        std::int64_t at;
        double percent;
        const char* shown;  // the window's text after the tick
    };
    const Tick ticks[] = {
        {1100, 10.0, ""},  // exactly 100 ms: not yet
        {1101, 12.5, "進行度12.5000%"},
        {1250, 20.0, "進行度12.5000%"},  // 149 ms after that tick, 99 after its events
        {1251, 25.0, "進行度12.5000%"},  // exactly 100 ms after the events
        {1252, 30.0, "進行度30.0000%"},
    };
    for (const Tick& tick : ticks) {
        clock = tick.at;
        EXPECT_EQ(ticker.progress_tick(tick.percent), ProgressAnswer::proceed) << tick.at;
        EXPECT_EQ(ticker.window()->text(), QString::fromUtf8(tick.shown)) << tick.at;
    }
    // A cancel request is answered at the first tick more than 100 ms on.
    ticker.request_cancel();
    EXPECT_EQ(ticker.window(), nullptr);
    clock = 1352;
    EXPECT_EQ(ticker.progress_tick(40.0), ProgressAnswer::proceed);
    clock = 1353;
    EXPECT_EQ(ticker.progress_tick(40.0), ProgressAnswer::cancel);
    // The next conversion starts without it.
    ticker.open_progress();
    clock = 1454;
    EXPECT_EQ(ticker.progress_tick(50.0), ProgressAnswer::proceed);
    ticker.close_progress();
}

TEST_F(ConverterDialogTest, ExitWhileIdleClosesTheDialog)
{
    click(button("終了"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(fake.calls, 0);
}

TEST_F(ConverterDialogTest, EnterAndEscapeAreSwallowed)
{
    const std::pair<QWidget*, Qt::Key> presses[] = {
        {path(), Qt::Key_Return},
        {path(), Qt::Key_Enter},
        {path(), Qt::Key_Escape},
        {button("変換"), Qt::Key_Return},
        {button("終了"), Qt::Key_Return},
        {button("終了"), Qt::Key_Escape},
    };
    for (const auto& [widget, key] : presses) {
        widget->setFocus();
        QTest::keyClick(widget, key);
        EXPECT_TRUE(dialog.isVisible()) << widget->objectName().toStdString() << " " << key;
    }
    EXPECT_EQ(fake.calls, 0);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(ConverterDialogTest, BrowseFillsThePathAndCancelKeepsIt)
{
    prompts.file_answer = std::nullopt;
    click(button("参照"));
    EXPECT_EQ(path()->text(), QStringLiteral("/tmp/song.wav"));

    prompts.file_answer = QStringLiteral("/home/user/音/track.WAV");
    click(button("参照"));
    EXPECT_EQ(path()->text(), QStringLiteral("/home/user/音/track.WAV"));

    ASSERT_EQ(prompts.filters.size(), 2u);
    EXPECT_EQ(prompts.filters[0].description, QStringLiteral("WAVE File  （ *.wav ）"));
    EXPECT_EQ(prompts.filters[0].pattern, QStringLiteral("*.wav"));
    EXPECT_EQ(prompts.filters[0].default_suffix, QStringLiteral("wav"));
    EXPECT_EQ(prompts.file_owners[0], &dialog);
}

TEST_F(ConverterDialogTest, ConvertPassesThePathTextAndShowsItsWarning)
{
    path()->setText(QStringLiteral("song.mp3"));
    click(button("変換"));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("ＷＡＶＥファイルを指定して下さい"));
    EXPECT_EQ(prompts.messages[0].icon, MessageIcon::warning);
    EXPECT_EQ(prompts.messages[0].caption, QStringLiteral("trivox"));
    EXPECT_EQ(dialog.progress().window(), nullptr);
}

TEST_F(ConverterDialogTest, WindowHasItsCaptionIconAndAFixedFrame)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("trivox"));
    EXPECT_FALSE(dialog.windowIcon().isNull());
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
}

}  // namespace
