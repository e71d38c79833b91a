#pragma once
// A dialog described as a table of controls, the way dialog templates are
// written: kind, id, text and place in dialog units. The id becomes the
// widget's object name, so code and tests find a control by its id.
#include <span>

#include <QString>
#include <QWidget>

#include "dialog_units.h"

enum class ControlKind { label, edit, push_button, group_box, radio, check_box };

struct ControlSpec {
    ControlKind kind;
    int id;            // -1 for labels and group boxes, which nobody addresses
    const char* text;  // UTF-8
    int left, top, width, height;
};

// The object name that control `id` carries.
QString control_name(int id);

// Creates the control as a child of `dialog` at its place. A control whose
// text would be clipped is widened just enough to show it, and made as tall
// as a line of text about its middle; the layout checks in the tests make
// sure that no growing reaches a neighbour.
QWidget* add_control(QWidget& dialog, const DialogUnits& units, const ControlSpec& control);

// Finds control `id` of `dialog`, of type T (nullptr if there is none).
template <typename T>
T* find_control(const QWidget& dialog, int id)
{
    return dialog.findChild<T*>(control_name(id), Qt::FindDirectChildrenOnly);
}
