/*
 * Makes a function that shows an alert as a window-modal message box and passes on the index of
 * the button pressed. It returns once the box is open; the box keeps the answer callback and
 * deletes itself when closed.
 */
#include "platform/ui/AlertPresenter.h"

#include <QMessageBox>
#include <QPushButton>

AlertPresenter::Present AlertPresenter::windowModal() {
    return [](QWidget* over, const Alert& alert, Answer answer) {
        auto* box = new QMessageBox(over ? over->window() : nullptr);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->setIcon(QMessageBox::Warning);
        box->setText(alert.title);
        box->setInformativeText(alert.message);
        box->setTextFormat(Qt::PlainText);
        // In the order of alert.buttons, so the second of three answers 1 wherever the desktop's
        // layout puts it.
        QList<QAbstractButton*> buttons;
        for (const Button& button : alert.buttons) {
            // Accept and reject keep the given order in every desktop's button layout.
            const QMessageBox::ButtonRole role =
                button.role == Role::cancel ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
            QPushButton* added = box->addButton(button.text, role);
            // Escape clicks this button and so answers with its index; of several cancel buttons
            // the last one added counts.
            if (button.role == Role::cancel)
                box->setEscapeButton(added);
            buttons.append(added);
        }
        if (alert.defaultButton >= 0 && alert.defaultButton < buttons.size())
            box->setDefaultButton(static_cast<QPushButton*>(buttons.at(alert.defaultButton)));
        QObject::connect(box, &QMessageBox::buttonClicked, box, [buttons, answer](QAbstractButton* pressed) {
            const qsizetype index = buttons.indexOf(pressed);
            if (index >= 0)
                answer(int(index));
        });
        box->open();
    };
}
