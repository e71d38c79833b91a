// Whole builds started from the builder dialog: the real build reads the
// controls, writes "reelcart.rom" and ends with one message box.
#include <filesystem>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "builder_controls.h"
#include "builder_dialog.h"
#include "builder_fixtures.h"
#include "dialog_controls.h"
#include "run_build.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a shown dialog wired to the real run_build, with sound files and a picture
// series already written. The tests use relative paths such as "pictures/p0000.s02".
class FullBuild : public testing::Test {
protected:
    FullBuild() : dialog(prompts, run_build)
    {
        write_sound_files(200000);
        write_uniform_series(0, 9, uniform_s02(0xF0, 0x4F), uniform_picture(256, 192, 200, 40, 40));
        show_and_activate(dialog);
    }

    // Replaces the text of an edit box by typing, as a user would.
    void type_into(int id, const QString& text)
    {
        // The click comes before selectAll() because a click places the cursor and drops any
        // selection. Delete then empties the box through a key event, so an empty text leaves it
        // blank.
        auto* edit = find_control<QLineEdit>(dialog, id);
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        type_text(edit, text);
    }

    // Clicks the button a user finds by its label (in the group of that
    // title, for the radio buttons).
    void press(const char* label, const char* group = "")
    {
        click(button_labelled(dialog, QString::fromUtf8(label), QString::fromUtf8(group)));
    }

    // Members are built in this order and destroyed in reverse, so the folder and the prompts
    // exist before the dialog and outlast it.
    WorkingFolder folder;
    FakePrompts prompts;
    BuilderDialog dialog;
};

TEST_F(FullBuild, PicturePickedWithBrowseBuildsTheImageAndShowsTheSummary)
{
    // Sets the answer before 参照 is pressed, because the fake prompt replies at once in place of a
    // file dialog.
    prompts.file_answer = QString::fromStdString(fs::absolute("pictures/p0000.s02").string());
    press("参照");
    // Matches the series from 0 to 9 that the constructor wrote.
    type_into(builder_id::last_number, QStringLiteral("9"));
    press("作成");

    // An ASSERT, because the next line indexes the list and must not run when it is empty.
    ASSERT_EQ(prompts.messages.size(), 1u);
    const ShownMessage& shown = prompts.messages[0];
    EXPECT_EQ(shown.caption, QStringLiteral("reelcart"));
    EXPECT_EQ(shown.icon, MessageIcon::none);
    EXPECT_EQ(shown.owner, &dialog);
    EXPECT_TRUE(shown.text.contains(QStringLiteral(" Mbit : "))) << shown.text.toStdString();
    EXPECT_TRUE(shown.text.endsWith(QStringLiteral(" seconds"))) << shown.text.toStdString();
    // One Mbit is 131072 bytes (1048576 / 8), so the 8 Mbit image is 1048576 bytes.
    EXPECT_EQ(fs::file_size("reelcart.rom"), 8u * 131072u);

    // The dialog keeps its values; a second build with other radio choices
    // follows them: 32 Mbit is lowered to 16 for the 8K type.
    press("８Ｋ", "ROM TYPE");
    press("32Mbit", "ROM容量");
    press("作成");
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].icon, MessageIcon::none);
    // The lowered size: 16 x 131072 = 2097152 bytes, where 32 Mbit would give 4194304.
    EXPECT_EQ(fs::file_size("reelcart.rom"), 16u * 131072u);
}

TEST_F(FullBuild, EachRefusalReachesAWarningBoxAndWritesNothing)
{
    struct Refusal {
        int id;
        const char* typed;
        const char* message;
    };
    // Each row puts one bad value into an otherwise valid form. The third row is wrong only in
    // combination: a first number of 5 is beyond the last number of 4 set below.
    const Refusal refusals[] = {
        {builder_id::first_number, "-1", "開始番号が範囲外です"},
        {builder_id::last_number, "10000", "終了番号が範囲外です"},
        {builder_id::first_number, "5", "開始番号・終了番号の設定が間違っています"},
        {builder_id::picture_rate, "5.99", "動画フレームレートが範囲外です"},
        {builder_id::image_error, "9999.5", "画像誤差が範囲外です"},
        {builder_id::frame_ticks, "", "コマ数（1/60秒単位）が範囲外です"},
        {builder_id::repeat_ticks, "256", "繰り返し再生時間が範囲外です（0:無 ～ 255）1/60秒単位"},
        {builder_id::picture_path, "pictures/p0000.bmp", "S02ファイルを指定して下さい"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.message);
        // A new dialog for each row keeps one row's bad value out of the next.
        BuilderDialog fresh(prompts, run_build);
        show_and_activate(fresh);
        // A valid form, then the one box that is wrong.
        find_control<QLineEdit>(fresh, builder_id::picture_path)
            ->setText(QStringLiteral("pictures/p0000.s02"));
        find_control<QLineEdit>(fresh, builder_id::last_number)->setText(QStringLiteral("4"));
        // This comes after the valid values because the box under test may be one of those just
        // filled, as with last_number and picture_path.
        auto* edit = find_control<QLineEdit>(fresh, refusal.id);
        edit->clear();
        edit->setFocus();
        type_text(edit, QString::fromUtf8(refusal.typed));
        // All rows share the prompts, so without this the count of one message would fail from the
        // second row on.
        prompts.messages.clear();
        click(button_labelled(fresh, QStringLiteral("作成")));

        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, QString::fromUtf8(refusal.message));
        EXPECT_EQ(prompts.messages[0].icon, MessageIcon::warning);
        EXPECT_EQ(prompts.messages[0].caption, QStringLiteral("reelcart"));
        EXPECT_EQ(prompts.messages[0].owner, &fresh);
        EXPECT_FALSE(fs::exists("reelcart.rom"));
    }
}

TEST_F(FullBuild, AMissingSoundFileIsNamedInAWarningBox)
{
    // The fixture has already written this file, so removing it leaves the sound as the one thing
    // wrong once the picture path is set.
    fs::remove("sound.bin");
    find_control<QLineEdit>(dialog, builder_id::picture_path)->setText(QStringLiteral("pictures/p0000.s02"));
    press("作成");
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.startsWith(QStringLiteral("sound.bin")))
        << prompts.messages[0].text.toStdString();
    EXPECT_EQ(prompts.messages[0].icon, MessageIcon::warning);
    EXPECT_FALSE(fs::exists("reelcart.rom"));
}

}  // namespace
