#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

// Asks a question in an alert over a window; the answer is the index of the button pressed. Views hold the
// presenting function as a field so that tests answer for the user.
class AlertPresenter {
public:
    enum class Role { normal, cancel, destructive };
    struct Button {
        QString text;
        Role role = Role::normal;
    };
    struct Alert {
        QString title;
        QString message;
        // In the order shown; Escape presses the one with the cancel role.
        QList<Button> buttons;
        // Pressed by Return.
        int defaultButton = 0;
    };
    using Answer = std::function<void(int buttonIndex)>;
    using Present = std::function<void(QWidget* over, const Alert& alert, Answer answer)>;

    // A message box, modal to the window of `over`, that answers once and frees itself.
    static Present windowModal();
};
