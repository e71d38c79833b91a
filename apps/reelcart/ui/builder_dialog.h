#pragma once
// The builder's one window: every build parameter, the browse button, the
// create button that runs a build and the exit button.
#include <functional>

#include <QButtonGroup>
#include <QDialog>

#include "build_form.h"
#include "message_sink.h"
#include "prompts.h"

// The create command; `run_build` in the program, a stand-in in tests.
using BuildCommand = std::function<bool(const BuildForm&, MessageSink&)>;

class BuilderDialog final : public QDialog {
public:
    BuilderDialog(Prompts& prompts, BuildCommand build);

    // The four exclusive radio groups, with the buttons' ids as group ids.
    const QButtonGroup& rom_type_group() const { return rom_type_group_; }
    const QButtonGroup& rom_mbit_group() const { return rom_mbit_group_; }
    const QButtonGroup& psg_buffer_group() const { return psg_buffer_group_; }
    const QButtonGroup& draw_time_group() const { return draw_time_group_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void set_defaults();
    void set_tab_order();
    void browse_picture();
    void create();

    Prompts& prompts_;
    BuildCommand build_;
    QButtonGroup rom_type_group_;
    QButtonGroup rom_mbit_group_;
    QButtonGroup psg_buffer_group_;
    QButtonGroup draw_time_group_;
};
