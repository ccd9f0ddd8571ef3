#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;

// Draws a shortcut, or one key of it, as a small rounded key cap: monospaced text on a soft fill with a
// hairline border, or "No shortcut" when there is none. The badge widget, the list and table delegates and
// the import rows all draw through it, so a cap looks the same everywhere.
class KeycapPainter {
public:
    // `selectedContent` on a selected row, `secondary` everywhere else.
    enum class Foreground { secondary, selectedContent };

    struct Keycap {
        // A shortcut's display string ("Ctrl+Alt+G") or one token of it ("Alt").
        QString combo;
        bool isSet = false;
        bool large = false;
    };

    static inline const QString noShortcutText = QStringLiteral("No shortcut");
    static constexpr qreal horizontalPadding = 6;
    static constexpr qreal verticalPadding = 3;
    static constexpr qreal largeMinimumSide = 30;

    // Splits a display string at its modifiers: "Ctrl+Alt+G" gives {"Ctrl", "Alt", "G"}, and
    // "Ctrl+Keypad +" gives {"Ctrl", "Keypad +"}.
    static QStringList tokens(const QString& displayString);

    // The text on the cap: the combo when the shortcut is set and the combo is not empty.
    static QString text(const Keycap& keycap);
    static QFont font(bool large);
    static qreal cornerRadius(bool large);
    // The cap's size with its padding (at least 30 × 30 for a large cap).
    static QSizeF size(const Keycap& keycap);
    // Draws the cap centred in `bounds` at its own size.
    static void paint(QPainter& painter, const QRectF& bounds, const Keycap& keycap, Foreground foreground);

    static QColor textColor(bool isSet, Foreground foreground);
    static QColor fillColor(Foreground foreground);
    static QColor borderColor();

    // The cap's own colours, light or dark by the application's palette.
    static QColor assignedTextColor();
    static QColor unsetTextColor();
    static QColor unselectedFillColor();
};
