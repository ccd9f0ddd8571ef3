#pragma once

#include <QIcon>
#include <QString>

// Keyquill's own icon, bundled in every size the desktop's icon theme installs, and the name it is installed
// under in the hicolor theme.
class ApplicationIcon {
public:
    static inline const QString themeName = QStringLiteral("app.keyquill.Keyquill");

    static QIcon icon();
};
