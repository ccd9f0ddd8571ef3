#pragma once

#include "snippets_window/AlertRequest.h"

#include <QWidget>
#include <functional>

// Shows an alert as a window-modal message box on the window and answers with the chosen button's index.
class MessageBoxAlertPresenter {
public:
    static void present(QWidget* window, const AlertRequest& alert, std::function<void(int)> completion);
};
