/*
 * Answers the build's questions from the dialog's widgets at the moment of each call, with no copy
 * kept. The choice tables translate both ways: from a requested edit or check box to a control id,
 * and from a checked radio's id to its value.
 */
#include "dialog_build_form.h"

#include <QCheckBox>
#include <QLineEdit>

#include "builder_choices.h"

namespace {

// The value of the group's checked button. A group always has one button
// on; the first choice stands in should that ever not hold.
template <typename Value, std::size_t count>
Value checked_value(const QButtonGroup& group, const std::array<RadioChoice<Value>, count>& choices)
{
    // checkedId() gives -1 when no button is on, which matches no id in the tables and so leads to
    // the fallback.
    const int id = group.checkedId();
    for (const auto& choice : choices) {
        if (choice.id == id) return choice.value;
    }
    return choices.front().value;
}

}  // namespace

std::string DialogBuildForm::edit_text(BuildEdit edit) const
{
    for (const auto& choice : edit_choices) {
        if (choice.value == edit)
            return find_control<QLineEdit>(dialog_, choice.id)->text().toStdString();
    }
    // An edit missing from the table reads as empty text.
    return {};
}

RomType DialogBuildForm::rom_type() const
{
    return checked_value(dialog_.rom_type_group(), rom_type_choices);
}

int DialogBuildForm::rom_mbit() const
{
    return checked_value(dialog_.rom_mbit_group(), rom_mbit_choices);
}

double DialogBuildForm::psg_buffer_factor() const
{
    return checked_value(dialog_.psg_buffer_group(), psg_buffer_choices);
}

double DialogBuildForm::draw_time_factor() const
{
    return checked_value(dialog_.draw_time_group(), draw_time_choices);
}

bool DialogBuildForm::checked(BuildCheck box) const
{
    for (const auto& choice : check_choices) {
        if (choice.value == box) return find_control<QCheckBox>(dialog_, choice.id)->isChecked();
    }
    // A box missing from the table counts as unchecked.
    return false;
}
