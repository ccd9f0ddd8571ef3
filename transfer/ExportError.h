#pragma once

#include <QString>

// Why an export wrote nothing.
class ExportError {
public:
    enum class Case {
        // The destination is one of the program's own data files.
        libraryDestination,
        // The library could not be loaded, so an export would only hold an empty list.
        libraryNotLoaded,
        // Writing the destination failed; the description is the system's.
        fileSystem,
    };

    static ExportError libraryDestination() { return ExportError(Case::libraryDestination, {}); }
    static ExportError libraryNotLoaded() { return ExportError(Case::libraryNotLoaded, {}); }
    static ExportError fileSystem(int error);

    Case errorCase() const { return m_case; }
    QString errorDescription() const;

private:
    ExportError(Case errorCase, QString systemDescription)
        : m_case(errorCase), m_systemDescription(std::move(systemDescription)) {}

    Case m_case;
    QString m_systemDescription;
};
