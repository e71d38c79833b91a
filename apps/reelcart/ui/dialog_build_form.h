#pragma once
// The build's view of the builder dialog: the edit texts as typed and the
// checked button of each radio group.
#include "build_form.h"
#include "builder_dialog.h"

class DialogBuildForm final : public BuildForm {
public:
    explicit DialogBuildForm(const BuilderDialog& dialog) : dialog_(dialog) {}

    std::string edit_text(BuildEdit edit) const override;
    RomType rom_type() const override;
    int rom_mbit() const override;
    double psg_buffer_factor() const override;
    double draw_time_factor() const override;
    bool checked(BuildCheck box) const override;

private:
    const BuilderDialog& dialog_;
};
