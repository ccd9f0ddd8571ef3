#pragma once

#include <QString>
#include <QtGlobal>

// The import's own refusals, each with the sentence people see.
class ImportError {
public:
    enum class Case { unsupportedVersion, wrongFormat, fileTooLarge, libraryReadOnly, unrecognisedWriter };

    static ImportError unsupportedVersion(qint64 version);
    // `shownFormat` is the file's tag as it may be shown: without control characters, at most 40 characters.
    static ImportError wrongFormat(QString shownFormat);
    static ImportError fileTooLarge(qint64 bytesRead);
    static ImportError libraryReadOnly() { return ImportError(Case::libraryReadOnly); }
    static ImportError unrecognisedWriter() { return ImportError(Case::unrecognisedWriter); }

    Case errorCase() const { return m_case; }
    qint64 number() const { return m_number; }
    const QString& text() const { return m_text; }
    QString errorDescription() const;

    bool operator==(const ImportError&) const = default;

private:
    explicit ImportError(Case errorCase) : m_case(errorCase) {}

    Case m_case;
    qint64 m_number = 0;
    QString m_text;
};
