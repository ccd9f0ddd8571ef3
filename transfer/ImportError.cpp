/*
 * Builds the refusals that carry a value and turns a refusal into its sentence. A factory fixes
 * the case first and then fills only the field that case needs, so the other keeps its default of
 * 0 or an empty text. errorDescription puts the number into the version sentence and the text into
 * the format one; the remaining sentences are fixed.
 */
#include "transfer/ImportError.h"

ImportError ImportError::unsupportedVersion(qint64 version) {
    ImportError error(Case::unsupportedVersion);
    error.m_number = version;
    return error;
}

ImportError ImportError::wrongFormat(QString shownFormat) {
    ImportError error(Case::wrongFormat);
    error.m_text = std::move(shownFormat);
    return error;
}

ImportError ImportError::fileTooLarge(qint64 bytesRead) {
    ImportError error(Case::fileTooLarge);
    error.m_number = bytesRead;
    return error;
}

QString ImportError::errorDescription() const {
    switch (m_case) {
    case Case::unsupportedVersion:
        return QStringLiteral("Unsupported Keyquill export version %1. Supported versions are 2 or earlier.")
            .arg(m_number);
    case Case::wrongFormat:
        return QStringLiteral("Unknown export format \"") + m_text +
               QStringLiteral("\". Expected \"keyquill-snippets\".");
    case Case::fileTooLarge:
        return QStringLiteral("The file is larger than 5 MB, the most Keyquill imports.");
    case Case::libraryReadOnly:
        return QStringLiteral(
            "Your snippet library could not be loaded, so saving is disabled. Nothing was imported.");
    case Case::unrecognisedWriter:
        return QStringLiteral("This file was written by an app Keyquill doesn’t recognise.");
    }
    // Reached only if m_case holds none of the enumerators, since each case above returns.
    return {};
}
