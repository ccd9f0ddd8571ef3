/*
 * Turns a file error number into text at once, and prefers a held ImportError's sentence to
 * m_description.
 */
#include "transfer/ImportFailure.h"

#include "library/FileOperations.h"

ImportFailure ImportFailure::fileSystem(int error) {
    return fileSystem(FileOperations::errorDescription(error));
}

QString ImportFailure::errorDescription() const {
    return m_importError ? m_importError->errorDescription() : m_description;
}
