#pragma once

#include <QString>

// The text a menu item needs so that its label shows exactly as written. A menu that Qt draws takes '&' as
// its mnemonic marker, so each '&' is doubled. A menu exported to the desktop's tray (com.canonical.dbusmenu)
// is drawn by the desktop, which takes '_' as the marker and "__" for an underscore; on the way there Qt
// turns the first '&' of the text (unless it is the last character) into '_' and passes everything else,
// markup included, unchanged. So there underscores are doubled and only the first '&' is, which arrives as
// "_&": an ampersand that is also the item's access key.
class MenuItemText {
public:
    enum class Form { drawnByQt, exportedToTray };

    static QString of(const QString& label, Form form);
};
