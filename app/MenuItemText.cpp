/*
 * Escapes a label for the chosen menu form: exported to the tray, "A_B & C & D" becomes "A__B && C
 * & D".
 */
#include "app/MenuItemText.h"

QString MenuItemText::of(const QString& label, Form form) {
    QString text = label;
    if (form == Form::drawnByQt)
        return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    text.replace(QLatin1Char('_'), QStringLiteral("__"));
    if (const qsizetype ampersand = text.indexOf(QLatin1Char('&')); ampersand >= 0)
        text.insert(ampersand, QLatin1Char('&'));
    return text;
}
