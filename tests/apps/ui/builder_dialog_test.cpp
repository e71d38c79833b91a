// The builder dialog: defaults, what each control hands to the build, the
// radio groups, the browse button, keys and the tab order. The build is a
// stand-in that records the form as the build would read it.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "builder_controls.h"
#include "builder_dialog.h"
#include "ui_test_support.h"

namespace {

// The form as one build saw it.
BuildFormValues copy_form(const BuildForm& form)
{
    // Takes plain values out of the form while the build callback runs, so each entry in builds
    // stays as it was when later clicks change the controls.
    BuildFormValues values;
    values.picture_path = form.edit_text(BuildEdit::picture_path);
    values.first_number = form.edit_text(BuildEdit::first_number);
    values.last_number = form.edit_text(BuildEdit::last_number);
    values.image_error = form.edit_text(BuildEdit::image_error);
    values.picture_rate = form.edit_text(BuildEdit::picture_rate);
    values.frame_ticks = form.edit_text(BuildEdit::frame_ticks);
    values.repeat_ticks = form.edit_text(BuildEdit::repeat_ticks);
    values.type = form.rom_type();
    values.mbit = form.rom_mbit();
    values.psg_buffer = form.psg_buffer_factor();
    values.draw_time = form.draw_time_factor();
    values.msx2 = form.checked(BuildCheck::msx2);
    values.colour_compat = form.checked(BuildCheck::colour_compat);
    values.fastest = form.checked(BuildCheck::fastest);
    values.vdp_wait = form.checked(BuildCheck::vdp_wait);
    return values;
}

// Each test gets a fresh dialog whose build callback only records what it was given, so nothing
// carries over between tests. Within one test, state does build up: builds grows with every press,
// and the controls keep their last setting.
class BuilderDialogTest : public testing::Test {
protected:
    BuilderDialogTest()
        : dialog(prompts, [this](const BuildForm& form, MessageSink& messages) {
              // The form is recorded before the message is shown, so the entry exists whether or
              // not a test has set a message.
              builds.push_back(copy_form(form));
              if (message) messages.show_message(*message, MessageIcon::warning);
              return true;
          })
    {
        // The key and focus tests need a visible, active window, so every test starts with one.
        show_and_activate(dialog);
    }

    template <typename T>
    T* control(int id)
    {
        return find_control<T>(dialog, id);
    }

    // Presses "作成" and returns what the build read.
    BuildFormValues build()
    {
        // The count is taken before the click because a test may build many times; one press must
        // add exactly one entry, and the last entry is then the one this press made.
        const auto before = builds.size();
        click(button_labelled(dialog, QStringLiteral("作成")));
        EXPECT_EQ(builds.size(), before + 1);
        return builds.back();
    }

    FakePrompts prompts;
    std::vector<BuildFormValues> builds;
    // Empty by default, so the build stays silent. Once set, every later build shows this text as
    // a warning.
    std::optional<std::string> message;
    // Declared last on purpose: members are constructed in order and destroyed in reverse. The
    // dialog is given prompts, and its callback uses builds and message, so all three must exist
    // before it and outlive it.
    BuilderDialog dialog;
};

// The edit boxes, by the label above each, and the field each one fills.
struct EditBox {
    int id;
    // Printed only when a check fails; the tests find the box by its id.
    const char* label;
    BuildEdit field;
    const char* default_text;
};
// The order matters: EachEditBoxReachesItsOwnField pairs its texts with these rows by index, so a
// new row here needs a text at the same place there.
const EditBox edit_boxes[] = {
    {builder_id::picture_path, "S02 ファイル", BuildEdit::picture_path, ""},
    {builder_id::first_number, "開始番号", BuildEdit::first_number, "0"},
    {builder_id::last_number, "終了番号", BuildEdit::last_number, "0"},
    {builder_id::image_error, "画像誤差", BuildEdit::image_error, "0.05"},
    {builder_id::picture_rate, "動画フレーム", BuildEdit::picture_rate, "30"},
    {builder_id::frame_ticks, "コマ数(1/60)", BuildEdit::frame_ticks, "6"},
    {builder_id::repeat_ticks, "繰返し再生", BuildEdit::repeat_ticks, "240"},
};

TEST_F(BuilderDialogTest, StartsWithTheDefaultsAndHandsThemToTheBuild)
{
    const BuildFormValues read = build();
    // The boxes are compared after the build has run, so this also shows that a build leaves their
    // text unchanged.
    for (const EditBox& box : edit_boxes) {
        EXPECT_EQ(control<QLineEdit>(box.id)->text(), QString::fromUtf8(box.default_text)) << box.label;
        EXPECT_EQ(read.edit_text(box.field), box.default_text) << box.label;
    }
    EXPECT_EQ(read.type, RomType::k16);
    EXPECT_EQ(read.mbit, 8);
    EXPECT_EQ(read.psg_buffer, 1.0);
    EXPECT_EQ(read.draw_time, 1.0);
    EXPECT_FALSE(read.msx2);
    EXPECT_FALSE(read.colour_compat);
    EXPECT_FALSE(read.fastest);
    EXPECT_TRUE(read.vdp_wait);
}

TEST_F(BuilderDialogTest, EachEditBoxReachesItsOwnField)
{
    // Distinct texts, so that two swapped boxes show; the build gets each as
    // typed, trailing blanks included (the build trims).
    const char* const typed[] = {"動画/clip0000.S02  ", "11", "22", "0.5", "24", "3", "x7"};
    for (std::size_t i = 0; i < std::size(edit_boxes); ++i) {
        auto* edit = control<QLineEdit>(edit_boxes[i].id);
        QTest::mouseClick(edit, Qt::LeftButton);
        // The default must go first, or the typed text would join it: "11" typed into a box
        // holding "0" would not read back as "11". For the path box, which starts empty, the
        // Delete does nothing.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        type_text(edit, QString::fromUtf8(typed[i]));
    }
    // One build after all the boxes are filled, so a box that wrote into another's field would
    // show up as a wrong text.
    const BuildFormValues read = build();
    for (std::size_t i = 0; i < std::size(edit_boxes); ++i)
        EXPECT_EQ(read.edit_text(edit_boxes[i].field), typed[i]) << edit_boxes[i].label;
}

template <typename Value>
struct LabelledChoice {
    const char* label;
    Value value;
};

// The four loops share one dialog and depend on their order. Each changes one group and checks
// that others still hold their default or the last row of an earlier loop, so reordering rows or
// loops changes the expected values.
TEST_F(BuilderDialogTest, EachRadioButtonSetsItsValueAndLeavesTheOtherGroupsAlone)
{
    const LabelledChoice<RomType> types[] = {
        {"１６Ｋ", RomType::k16}, {"８Ｋ", RomType::k8}, {"８Ｋ kon", RomType::k8_kon}};
    const LabelledChoice<int> sizes[] = {{"1Mbit", 1},  {"2Mbit", 2},   {"4Mbit", 4},
                                         {"8Mbit", 8}, {"16Mbit", 16}, {"32Mbit", 32}};
    const LabelledChoice<double> buffers[] = {{"標準", 1.0}, {"２割増", 1.2}, {"５割増", 1.5}};
    const LabelledChoice<double> draw_times[] = {{"標準", 1.0}, {"３分増", 1.03}, {"１割増", 1.1}};
    // The group title is needed as well as the label, because "標準" is a button both in the PSG
    // buffer group and in the draw time group.
    const auto radio = [&](const char* label, const char* group) {
        return button_labelled(dialog, QString::fromUtf8(label), QString::fromUtf8(group));
    };
    for (const auto& choice : types) {
        click(radio(choice.label, "ROM TYPE"));
        const BuildFormValues read = build();
        EXPECT_EQ(read.type, choice.value) << choice.label;
        // No size has been clicked yet, so the default of 8 must survive each change of type.
        EXPECT_EQ(read.mbit, 8);
    }
    for (const auto& choice : sizes) {
        click(radio(choice.label, "ROM容量"));
        const BuildFormValues read = build();
        EXPECT_EQ(read.mbit, choice.value) << choice.label;
        // Left over from the last row of types.
        EXPECT_EQ(read.type, RomType::k8_kon);
        EXPECT_EQ(read.psg_buffer, 1.0);
    }
    for (const auto& choice : buffers) {
        click(radio(choice.label, "PSGバッファ"));
        const BuildFormValues read = build();
        // An exact comparison of doubles: the dialog must hand over the very value of the literal,
        // such as 1.2, not one that differs by a rounding step.
        EXPECT_EQ(read.psg_buffer, choice.value) << choice.label;
        EXPECT_EQ(read.draw_time, 1.0);
    }
    for (const auto& choice : draw_times) {
        click(radio(choice.label, "画像描画時間補整"));
        const BuildFormValues read = build();
        EXPECT_EQ(read.draw_time, choice.value) << choice.label;
        // 1.5 and 32 are the last rows of buffers and sizes, still set after those loops.
        EXPECT_EQ(read.psg_buffer, 1.5);
        EXPECT_EQ(read.mbit, 32);
    }
}

TEST_F(BuilderDialogTest, EachRadioGroupKeepsExactlyOneButtonOn)
{
    const QButtonGroup* groups[] = {&dialog.rom_type_group(), &dialog.rom_mbit_group(),
                                    &dialog.psg_buffer_group(), &dialog.draw_time_group()};
    for (const QButtonGroup* group : groups) {
        for (QAbstractButton* button : group->buttons()) {
            click(button);
            click(button);  // a second click does not turn it off
            // All four groups are counted after each pair of clicks, the clicked one included. A
            // count of 0 means a button was turned off, and 2 means a group lost its exclusivity.
            for (const QButtonGroup* other : groups) {
                int on = 0;
                for (QAbstractButton* b : other->buttons()) on += b->isChecked() ? 1 : 0;
                EXPECT_EQ(on, 1);
            }
            EXPECT_TRUE(button->isChecked());
        }
    }
}

TEST_F(BuilderDialogTest, CheckBoxesToggleAndVdpWaitStaysOnAndDisabled)
{
    const auto box = [&](const char* label) { return button_labelled(dialog, QString::fromUtf8(label)); };
    QAbstractButton* vdp_wait = box("VDP wait");
    // Stops the test here, since the pointer is dereferenced on the next line.
    ASSERT_NE(vdp_wait, nullptr);
    EXPECT_FALSE(vdp_wait->isEnabled());
    // Clicking the disabled box must have no effect; both builds below still read it as on.
    click(vdp_wait);
    click(box("MSX2"));
    click(box("最高速"));
    BuildFormValues read = build();
    EXPECT_TRUE(read.vdp_wait);
    EXPECT_TRUE(read.msx2);
    EXPECT_TRUE(read.fastest);
    EXPECT_FALSE(read.colour_compat);

    click(box("色互換"));
    // The second click on this box, so it goes back to off.
    click(box("MSX2"));
    read = build();
    EXPECT_TRUE(read.colour_compat);
    EXPECT_FALSE(read.msx2);
    EXPECT_TRUE(read.vdp_wait);
    // "MSX2" changes no other control.
    EXPECT_EQ(dialog.rom_type_group().checkedId(), builder_id::type_16k);
}

TEST_F(BuilderDialogTest, BrowseFillsThePathAndCancelKeepsIt)
{
    auto* path = control<QLineEdit>(builder_id::picture_path);
    // A known text, so that a cancelled prompt which cleared the box would be noticed.
    path->setText(QStringLiteral("typed.s02"));
    prompts.file_answer = std::nullopt;
    click(button_labelled(dialog, QStringLiteral("参照")));
    EXPECT_EQ(path->text(), QStringLiteral("typed.s02"));

    prompts.file_answer = QStringLiteral("/home/user/動画/clip0000.s02");
    click(button_labelled(dialog, QStringLiteral("参照")));
    EXPECT_EQ(path->text(), QStringLiteral("/home/user/動画/clip0000.s02"));

    // One prompt for each click, the cancelled one included. The check must stop the test on
    // failure, because the entries are indexed below.
    ASSERT_EQ(prompts.filters.size(), 2u);
    EXPECT_EQ(prompts.filters[0].description, QStringLiteral("S02 File  （ *.s02 ）"));
    EXPECT_EQ(prompts.filters[0].pattern, QStringLiteral("*.s02"));
    EXPECT_EQ(prompts.filters[0].default_suffix, QStringLiteral("s02"));
    EXPECT_EQ(prompts.file_owners[0], &dialog);
    EXPECT_TRUE(builds.empty());
}

TEST_F(BuilderDialogTest, BuildMessagesGoToAMessageBoxCaptionedReelcart)
{
    // Must be set before build(), because the callback reads it during the press.
    message = "開始番号が範囲外です";
    build();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].owner, &dialog);
    EXPECT_EQ(prompts.messages[0].caption, QStringLiteral("reelcart"));
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("開始番号が範囲外です"));
    EXPECT_EQ(prompts.messages[0].icon, MessageIcon::warning);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(BuilderDialogTest, TabVisitsTheBoxesThenTheButtonsThenTheCheckBoxes)
{
    namespace id = builder_id;
    // Starts with the box after picture_path, where the focus is set, and ends with picture_path
    // itself, so 13 presses go once round the whole cycle. The radio buttons and the VDP wait box
    // are not listed: Tab must pass them by.
    const int expected[] = {id::first_number, id::last_number, id::picture_rate,
                            id::frame_ticks,  id::repeat_ticks, id::browse,
                            id::create,       id::exit,         id::image_error,
                            id::msx2,         id::fastest,      id::colour_compat,
                            id::picture_path};
    control<QLineEdit>(id::picture_path)->setFocus();
    for (int next : expected) {
        // The key goes to whichever widget has the focus now, so each step continues from where
        // the last one ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), control_name(next));
    }
}

TEST_F(BuilderDialogTest, EnterOnAButtonPressesItAndElsewhereClosesTheDialog)
{
    auto* create = control<QPushButton>(builder_id::create);
    create->setFocus();
    QTest::keyClick(create, Qt::Key_Return);
    EXPECT_EQ(builds.size(), 1u);
    EXPECT_TRUE(dialog.isVisible());

    auto* first = control<QLineEdit>(builder_id::first_number);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Still the one build from the button: closing with Enter gives Accepted but does not build.
    EXPECT_EQ(builds.size(), 1u);
}

TEST_F(BuilderDialogTest, EscapeAndExitCloseTheDialog)
{
    QTest::keyClick(control<QLineEdit>(builder_id::picture_path), Qt::Key_Escape);
    // This is the check that shows Escape worked, since a QDialog's result is already Rejected
    // before it is closed.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    // Escape has hidden the dialog, so it is shown again before the exit button can be clicked.
    show_and_activate(dialog);
    click(button_labelled(dialog, QStringLiteral("終了")));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(builds.empty());
}

TEST_F(BuilderDialogTest, WindowHasItsCaptionIconAndAFixedFrame)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("reelcart"));
    EXPECT_FALSE(dialog.windowIcon().isNull());
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    // In a QDialog, Enter presses the default button, and an autoDefault button can become it.
    // Either would get in the way of Enter in an edit box closing the dialog without a build.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->isDefault()) << button->text().toStdString();
        EXPECT_FALSE(button->autoDefault()) << button->text().toStdString();
    }
}

}  // namespace
