#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class QKeyEvent;

// The Quick Picker's window: a frameless tool window above the others. It takes the keyboard while it is
// shown; when the keyboard is on the panel itself rather than in a text field, Return, Enter, Escape and the
// up and down arrows become the picker's commands, and the same keys with a modifier held are swallowed.
class QuickPickerPanel : public QWidget {
    Q_OBJECT
public:
    enum class Command { insertNewline, cancelOperation, moveUp, moveDown };

    static inline const QString title = QStringLiteral("Quick Picker");

    explicit QuickPickerPanel(QWidget* parent = nullptr);

    // Return and keypad Enter, Escape, and the up and down arrows, whatever modifiers are held.
    static std::optional<Command> commandForKey(const QKeyEvent& event);
    // Shift, Control, Alt or Super is held (the keypad does not count).
    static bool hasModifier(const QKeyEvent& event);

    // Shown and holding the keyboard.
    bool isKeyWindow() const;

    // Answers whether the command was handled; an unhandled key takes its normal course.
    std::function<bool(Command)> command;

signals:
    // Another window took the keyboard while the panel was shown.
    void resignedKey();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    // A frameless panel gets no shadow without a compositor: its own edge sets it apart from what is behind.
    void paintEvent(QPaintEvent* event) override;

private:
    bool textHasFocus() const;
};
