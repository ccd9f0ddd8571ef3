/*
 * Maps a few keys to picker commands, draws the panel's edge and reports when the panel loses
 * activation. A key press goes through `commandForKey`, then the modifier check, then the
 * `command` callback; whatever none of them takes goes on to QWidget. The panel knows nothing of
 * rows or queries, so the keys act only once an owner has set `command`.
 */
#include "quick_picker/QuickPickerPanel.h"

#include "platform/ui/AccessibleWindowRole.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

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

void QuickPickerPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor window = palette().color(QPalette::Window);
    // Darker than a light window, lighter than a dark one.
    const QColor edge = window.lightness() > 128 ? window.darker(170) : window.lighter(190);
    painter.setPen(edge);
    // With a one-pixel pen, drawRect reaches one pixel past the rectangle's width and height. At
    // 440 by 320 the rectangle is cut to 439 by 319, which puts the right edge on column 439, the
    // last visible one.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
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
    // The modifier test comes first, so Ctrl+Return is accepted without `command` being called. An
    // empty `command` is tested for because calling an empty std::function throws.
    if (hasModifier(*event) || (command && command(*mapped))) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuickPickerPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // ActivationChange arrives on gaining activation as well as on losing it, so the state is
    // checked too.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        emit resignedKey();
}
