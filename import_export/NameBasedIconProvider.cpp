/*
 * Answers the file dialogs' questions about icons and type names from the file's name and kind,
 * without opening the file.
 */
#include "import_export/NameBasedIconProvider.h"

#include <QFileInfo>

NameBasedIconProvider::NameBasedIconProvider() {
    // A folder's own icon would be read from a file inside it.
    setOptions(DontUseCustomDirectoryIcons);
}

std::optional<QMimeType> NameBasedIconProvider::typeByName(const QFileInfo& info) const {
    // Passing the bare name with MatchExtension keeps the database from looking at contents. The
    // default type stands for an unknown name and counts as none.
    const QMimeType type = m_types.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return std::nullopt;
    return type;
}

QIcon NameBasedIconProvider::icon(const QFileInfo& info) const {
    // A root is a directory too, so it must be tested first.
    if (info.isRoot())
        return icon(Drive);
    if (info.isDir())
        return icon(Folder);
    if (info.isFile()) {
        if (const std::optional<QMimeType> type = typeByName(info)) {
            const QIcon themed =
                QIcon::fromTheme(type->iconName(), QIcon::fromTheme(type->genericIconName()));
            if (!themed.isNull())
                return themed;
        }
    }
    return icon(File);
}

QString NameBasedIconProvider::type(const QFileInfo& info) const {
    if (info.isRoot())
        return QStringLiteral("Drive");
    if (info.isDir())
        return QStringLiteral("Folder");
    if (!info.isFile())
        return QStringLiteral("Special File");
    if (const std::optional<QMimeType> type = typeByName(info))
        return type->comment().isEmpty() ? type->name() : type->comment();
    // With no known type the suffix serves: "notes.xyz" gives "xyz File", and a name without a
    // suffix gives "File".
    return info.suffix().isEmpty() ? QStringLiteral("File") : info.suffix() + QStringLiteral(" File");
}
