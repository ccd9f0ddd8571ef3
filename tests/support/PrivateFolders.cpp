/*
 * Creates an owner-only runtime folder under `home` and redirects the XDG variables there; the
 * data and config folders are only named, not created.
 */
#include "tests/support/PrivateFolders.h"

#include <QDir>
#include <QFile>

void usePrivateFolders(const QString& home) {
    const QString runtime = home + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    // Qt refuses a runtime folder that others may read.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
}
