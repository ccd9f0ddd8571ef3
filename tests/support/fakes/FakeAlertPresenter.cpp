/*
 * Each alert is recorded before any answer goes out, so a callback that looks at alerts() already
 * finds it there. Answers run synchronously, inside present() or answerLast().
 */
#include "tests/support/fakes/FakeAlertPresenter.h"

void FakeAlertPresenter::present(QWidget* over, const AlertRequest& alert, Answer answer) {
    shown.append({over, alert, answer});
    if (answerWith)
        answer(*answerWith);
}

QList<AlertRequest> FakeAlertPresenter::alerts() const {
    QList<AlertRequest> requests;
    for (const Shown& alert : shown)
        requests.append(alert.alert);
    return requests;
}

void FakeAlertPresenter::answerLast(int button) {
    if (!shown.isEmpty() && shown.last().answer)
        shown.last().answer(button);
}
