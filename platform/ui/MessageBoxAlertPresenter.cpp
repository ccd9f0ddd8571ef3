/*
 * Turns an alert request into a message box, opens it without blocking and reports the answer
 * later as an index into the request's buttons. The finished handler is connected before the box
 * opens and holds its own copies of the button list and the request, so the caller's request may
 * be gone by the time an answer comes.
 */
#include "platform/ui/MessageBoxAlertPresenter.h"

#include <QMessageBox>
#include <QPushButton>

void MessageBoxAlertPresenter::present(QWidget* over, const AlertRequest& alert, Answer answer) {
    auto* box = new QMessageBox(over != nullptr ? over->window() : nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setTextFormat(Qt::PlainText);
    box->setText(alert.messageText);
    box->setInformativeText(alert.informativeText);
    QList<QPushButton*> buttons;
    // Action roles keep the buttons in the given order under every desktop's button layout.
    for (const QString& title : alert.buttons)
        buttons.append(box->addButton(title, QMessageBox::ActionRole));
    // Without a default button Return must choose none of them.
    for (QPushButton* button : buttons)
        button->setAutoDefault(false);
    if (alert.defaultButton && *alert.defaultButton < buttons.size())
        box->setDefaultButton(buttons.at(*alert.defaultButton));
    if (alert.escapeButton && *alert.escapeButton < buttons.size())
        box->setEscapeButton(buttons.at(*alert.escapeButton));
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, alert, answer = std::move(answer)] {
        // Closing the box without clicking a listed button gives -1 here; the answer is then the
        // escape button's index, or -1 when none was named.
        const qsizetype chosen = buttons.indexOf(static_cast<QPushButton*>(box->clickedButton()));
        answer(chosen >= 0 ? int(chosen) : alert.escapeButton.value_or(-1));
    });
    box->open();
}
