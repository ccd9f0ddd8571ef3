#pragma once

#include "platform/ui/AlertPresenter.h"

// Shows an alert as a window-modal message box that frees itself once answered.
class MessageBoxAlertPresenter : public AlertPresenter {
public:
    void present(QWidget* over, const AlertRequest& alert, Answer answer) override;
};
