#pragma once
// The modal questions a dialog asks: a message box and the file-open dialog.
// The dialogs ask through this interface so that tests can answer instead
// of a user.
#include <optional>

#include <QString>
#include <QWidget>

#include "message_sink.h"

// One filter entry of the file-open dialog, e.g. "S02 File  （ *.s02 ）",
// "*.s02", and the extension added to a name typed without one.
struct OpenFileFilter {
    QString description;
    QString pattern;
    QString default_suffix;
};

class Prompts {
public:
    virtual ~Prompts() = default;
    // Modal to `owner`, with one OK button; returns when closed.
    virtual void show_message(QWidget* owner, const QString& caption, const QString& text,
                              MessageIcon icon) = 0;
    // The full path of the chosen file, or nothing when the user cancels.
    virtual std::optional<QString> open_file(QWidget* owner, const OpenFileFilter& filter) = 0;
};
