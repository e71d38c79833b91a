#include "dialog_controls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

QString control_name(int id)
{
    return QString::number(id);
}

namespace {

QWidget* make_widget(QWidget& dialog, const ControlSpec& control)
{
    const QString text = QString::fromUtf8(control.text);
    switch (control.kind) {
    case ControlKind::label: return new QLabel(text, &dialog);
    case ControlKind::edit: return new QLineEdit(&dialog);
    case ControlKind::group_box: return new QGroupBox(text, &dialog);
    case ControlKind::radio: {
        auto* radio = new QRadioButton(text, &dialog);
        // Radio buttons are reached by clicking, not by the Tab key.
        radio->setFocusPolicy(Qt::ClickFocus);
        return radio;
    }
    case ControlKind::check_box: return new QCheckBox(text, &dialog);
    case ControlKind::push_button: {
        auto* button = new QPushButton(text, &dialog);
        // No button is ever the default one; each dialog decides what Enter does.
        button->setAutoDefault(false);
        button->setDefault(false);
        return button;
    }
    }
    return nullptr;
}

// The width that shows the control's text whole. A push button needs its
// text and a character's width of padding on either side (the style's own
// size hint asks for a wide minimum that the dialogs do not follow).
int text_width(const QWidget& widget)
{
    if (auto* button = qobject_cast<const QPushButton*>(&widget)) {
        const QFontMetrics metrics(button->font());
        return metrics.horizontalAdvance(button->text()) + 2 * metrics.averageCharWidth();
    }
    return widget.sizeHint().width();
}

}  // namespace

QWidget* add_control(QWidget& dialog, const DialogUnits& units, const ControlSpec& control)
{
    QWidget* widget = make_widget(dialog, control);
    if (control.id >= 0) widget->setObjectName(control_name(control.id));
    QRect place = units.rect(control.left, control.top, control.width, control.height);
    // Edit boxes scroll and group boxes frame others: only the controls that
    // show their own text in one line need its width.
    const bool shows_text = control.kind == ControlKind::label || control.kind == ControlKind::radio ||
                            control.kind == ControlKind::check_box ||
                            control.kind == ControlKind::push_button;
    if (shows_text) {
        place.setWidth(std::max(place.width(), text_width(*widget)));
        // A line of text is taller than the em the vertical unit counts in:
        // the control grows about its middle, into the spacing around it.
        const int line = QFontMetrics(widget->font()).height();
        if (const int missing = line - place.height(); missing > 0)
            place.adjust(0, -missing / 2, 0, (missing + 1) / 2);
    }
    widget->setGeometry(place);
    return widget;
}
