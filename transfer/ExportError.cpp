/*
 * Gives the user-facing text for a failed export. A file-system error has its text looked up when
 * it is created, the other cases when asked.
 */
#include "transfer/ExportError.h"

#include "library/FileOperations.h"

ExportError ExportError::fileSystem(int error) {
    return ExportError(Case::fileSystem, FileOperations::errorDescription(error));
}

QString ExportError::errorDescription() const {
    switch (m_case) {
    case Case::libraryDestination:
        return QStringLiteral("That file is Keyquill's own library, statistics, snippet history or drafts. "
                              "Choose a different name or folder for the export.");
    case Case::libraryNotLoaded:
        return QStringLiteral("Your snippet library could not be loaded, so there is nothing to export. "
                              "Nothing was written.");
    case Case::fileSystem:
        return m_systemDescription;
    }
    // Reached only by a value outside the enumeration, since the cases above return.
    return {};
}
