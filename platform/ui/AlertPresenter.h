#pragma once

#include "platform/ui/AlertRequest.h"

#include <functional>

class QWidget;

// Asks a question in an alert over a window. Every window shows its alerts through the one presenter the
// application builds, so tests answer for the user with a fake.
class AlertPresenter {
public:
    // The index of the button chosen; the escape button's when the alert is dismissed otherwise.
    using Answer = std::function<void(int buttonIndex)>;

    virtual ~AlertPresenter() = default;
    // Shows the alert modal to the window of `over` and answers once.
    virtual void present(QWidget* over, const AlertRequest& alert, Answer answer) = 0;
};
