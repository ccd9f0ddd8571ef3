#pragma once

#include "transfer/ImportError.h"

#include <QString>
#include <optional>

// Why reading an import file failed. The kind chooses the alert's title, the description is its message.
class ImportFailure {
public:
    enum class Kind {
        // One of the import's own refusals (ImportError).
        import,
        // The file is not JSON, not an export file, or a member has the wrong form.
        decoding,
        // Opening or reading the file failed.
        fileSystem,
    };

    ImportFailure(ImportError error) : m_kind(Kind::import), m_importError(std::move(error)) {}
    static ImportFailure decoding(QString description) { return {Kind::decoding, std::move(description)}; }
    static ImportFailure fileSystem(int error);
    static ImportFailure fileSystem(QString description) {
        return {Kind::fileSystem, std::move(description)};
    }

    Kind kind() const { return m_kind; }
    const std::optional<ImportError>& importError() const { return m_importError; }
    QString errorDescription() const;

private:
    ImportFailure(Kind kind, QString description) : m_kind(kind), m_description(std::move(description)) {}

    Kind m_kind;
    std::optional<ImportError> m_importError;
    QString m_description;
};
