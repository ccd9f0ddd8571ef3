#include "platform/ui/ApplicationIcon.h"

#include <QDirIterator>

QIcon ApplicationIcon::icon() {
    // The bundle holds the same hicolor tree that the install puts in the icon theme.
    QIcon icon;
    QDirIterator sizes(QStringLiteral(":/icons/hicolor"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (sizes.hasNext())
        icon.addFile(sizes.next() + QStringLiteral("/apps/") + themeName + QStringLiteral(".png"));
    return icon;
}
