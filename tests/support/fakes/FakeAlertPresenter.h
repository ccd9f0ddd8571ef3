#pragma once

#include "platform/ui/AlertPresenter.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

// Alerts that open no dialog: each one is recorded with the widget it was shown over and waits for the test
// to answer it, unless `answerWith` answers every alert at once.
class FakeAlertPresenter : public AlertPresenter {
public:
    struct Shown {
        QPointer<QWidget> over;
        AlertRequest alert;
        Answer answer;
    };

    void present(QWidget* over, const AlertRequest& alert, Answer answer) override;

    // The alerts in the order shown.
    QList<AlertRequest> alerts() const;
    // Answers the newest alert with the button's index.
    void answerLast(int button);

    QList<Shown> shown;
    std::optional<int> answerWith;
};
