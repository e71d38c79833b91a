#pragma once
// What the dialog tests share: prompts that answer like a user would and
// record what was asked, and clicks where a user would click.
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include "prompts.h"

struct ShownMessage {
    QWidget* owner;
    QString caption;
    QString text;
    MessageIcon icon;
};

class FakePrompts final : public Prompts {
public:
    void show_message(QWidget* owner, const QString& caption, const QString& text,
                      MessageIcon icon) override
    {
        messages.push_back({owner, caption, text, icon});
    }
    std::optional<QString> open_file(QWidget* owner, const OpenFileFilter& filter) override
    {
        file_owners.push_back(owner);
        filters.push_back(filter);
        return file_answer;
    }

    std::vector<ShownMessage> messages;
    std::vector<QWidget*> file_owners;
    std::vector<OpenFileFilter> filters;
    std::optional<QString> file_answer;  // what the user picks; nothing = cancel
};

// The one button of window whose text is label, as a user finds it; within
// group, when given, the group box of that title (two groups may hold
// buttons of the same text). nullptr, with a failed expectation, unless
// exactly one button matches.
QAbstractButton* button_labelled(const QWidget& window, const QString& label, const QString& group = {});

// A left click on a push button's middle, or on the indicator of a radio
// button or check box (their rectangles are wider than what reacts).
void click(QAbstractButton* button);

// Types `text` key by key into `widget`, Japanese characters included.
void type_text(QWidget* widget, const QString& text);

// Shows `window`, waits until it is exposed and gives it the focus.
void show_and_activate(QWidget& window);
