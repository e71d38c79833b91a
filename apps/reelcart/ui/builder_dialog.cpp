/*
 * Builds the window from the control table and from then on reaches its widgets by id instead of
 * keeping pointers to them. The constructor's order matters: the font fixes the dialog units, the
 * units place the controls, and the defaults, tab order and signal connections look up controls
 * that must already exist. Pressing the create button passes the injected build command a form
 * that reads the widgets and a sink that shows its messages.
 */
#include "builder_dialog.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "builder_choices.h"
#include "dialog_build_form.h"
#include "dialog_font.h"
#include "message_box_sink.h"
#include "program_icon.h"

namespace {

const OpenFileFilter picture_filter{QStringLiteral("S02 File  （ *.s02 ）"),
                                    QStringLiteral("*.s02"), QStringLiteral("s02")};

// Puts the radios of one choice table into a group and checks the one whose value equals initial.
// If no value matches, no button is checked here.
template <typename Value, std::size_t count>
void add_group(QWidget& dialog, QButtonGroup& group,
               const std::array<RadioChoice<Value>, count>& choices, Value initial)
{
    group.setExclusive(true);
    for (const auto& choice : choices) {
        auto* radio = find_control<QRadioButton>(dialog, choice.id);
        // Joining the group comes before checking: radios outside a group but under one parent
        // exclude each other, so checking first could clear a button of another set.
        group.addButton(radio, choice.id);
        if (choice.value == initial) radio->setChecked(true);
    }
}

}  // namespace

BuilderDialog::BuilderDialog(Prompts& prompts, BuildCommand build)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      prompts_(prompts),
      build_(std::move(build))
{
    setWindowTitle(QStringLiteral("reelcart"));
    setWindowIcon(reelcart_icon());
    setFont(main_dialog_font());
    // Dialog units are measured from the font, so this has to follow setFont.
    const DialogUnits units(font());
    setFixedSize(units.size(builder_dialog_width, builder_dialog_height));
    for (const ControlSpec& control : builder_controls) add_control(*this, units, control);

    set_defaults();
    set_tab_order();

    connect(find_control<QPushButton>(*this, builder_id::browse), &QPushButton::clicked, this,
            [this] { browse_picture(); });
    connect(find_control<QPushButton>(*this, builder_id::create), &QPushButton::clicked, this,
            [this] { create(); });
    connect(find_control<QPushButton>(*this, builder_id::exit), &QPushButton::clicked, this,
            [this] { accept(); });
}

void BuilderDialog::set_defaults()
{
    // A default-constructed set of form values supplies each starting value, so none is repeated
    // here.
    const BuildFormValues defaults;
    for (const auto& choice : edit_choices)
        find_control<QLineEdit>(*this, choice.id)
            ->setText(QString::fromStdString(defaults.edit_text(choice.value)));
    for (const auto& choice : check_choices)
        find_control<QCheckBox>(*this, choice.id)->setChecked(defaults.checked(choice.value));
    // "VDP wait" is always on: the engine always waits for the VDP.
    find_control<QCheckBox>(*this, builder_id::vdp_wait)->setEnabled(false);

    add_group(*this, rom_type_group_, rom_type_choices, defaults.rom_type());
    add_group(*this, rom_mbit_group_, rom_mbit_choices, defaults.rom_mbit());
    add_group(*this, psg_buffer_group_, psg_buffer_choices, defaults.psg_buffer_factor());
    add_group(*this, draw_time_group_, draw_time_choices, defaults.draw_time_factor());
}

void BuilderDialog::set_tab_order()
{
    namespace id = builder_id;
    // The order is not that of the table: image_error comes after the exit button. Radios are not
    // listed, nor is the disabled "VDP wait" box.
    const int order[] = {id::picture_path, id::first_number, id::last_number,
                         id::picture_rate, id::frame_ticks,  id::repeat_ticks,
                         id::browse,       id::create,       id::exit,
                         id::image_error,  id::msx2,         id::fastest,
                         id::colour_compat};
    QWidget* previous = nullptr;
    for (int id : order) {
        auto* widget = findChild<QWidget*>(control_name(id), Qt::FindDirectChildrenOnly);
        // setTabOrder links two widgets at a time, so the chain is built from each neighbouring
        // pair.
        if (previous != nullptr) setTabOrder(previous, widget);
        previous = widget;
    }
    find_control<QLineEdit>(*this, id::picture_path)->setFocus();
}

void BuilderDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter on a push button presses it; anywhere else it closes the dialog
    // as accepted. Escape closes it as cancelled (QDialog's own handling).
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        // The keypad's Enter arrives as Key_Enter with KeypadModifier set, which is why that
        // modifier is let through above.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
                button->click();
            } else {
                accept();
            }
            // Returning here keeps QDialog from handling Enter as well, which could click a
            // default button.
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void BuilderDialog::browse_picture()
{
    // Without a chosen path the edit box keeps its text.
    if (const auto path = prompts_.open_file(this, picture_filter))
        find_control<QLineEdit>(*this, builder_id::picture_path)->setText(*path);
}

// Runs the build within the click handler. The form and the sink live on the stack, so the command
// must not keep references to them after it returns.
void BuilderDialog::create()
{
    const DialogBuildForm form(*this);
    MessageBoxSink messages(prompts_, this, QStringLiteral("reelcart"));
    build_(form, messages);
}
