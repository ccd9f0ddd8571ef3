#include "quick_picker/QuickPickerPanel.h"

#include "platform/AccessibleWindowRole.h"

#include <QKeyEvent>
#include <QLineEdit>

QuickPickerPanel::QuickPickerPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    AccessibleWindowRole::install();
    setWindowTitle(title);
    resize(440, 320);
}

std::optional<QuickPickerPanel::Command> QuickPickerPanel::commandForKey(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Command::insertNewline;
    case Qt::Key_Escape:
        return Command::cancelOperation;
    case Qt::Key_Up:
        return Command::moveUp;
    case Qt::Key_Down:
        return Command::moveDown;
    default:
        return std::nullopt;
    }
}

bool QuickPickerPanel::hasModifier(const QKeyEvent& event) {
    return (event.modifiers() &
            (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
}

bool QuickPickerPanel::isKeyWindow() const {
    return isVisible() && isActiveWindow();
}

bool QuickPickerPanel::textHasFocus() const {
    return qobject_cast<const QLineEdit*>(focusWidget()) != nullptr;
}

void QuickPickerPanel::keyPressEvent(QKeyEvent* event) {
    // A text field answers these keys itself; what it leaves goes nowhere else.
    const std::optional<Command> mapped = textHasFocus() ? std::nullopt : commandForKey(*event);
    if (!mapped) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (hasModifier(*event) || (command && command(*mapped))) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuickPickerPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        emit resignedKey();
}
