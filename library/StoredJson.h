#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// Small conversions shared by the readers and writers of the side files (history, drafts, usage).
class StoredJson {
public:
    static QString text(const std::string& utf8);
    static std::string utf8(const QString& text);
    // A whole number that fits a signed 64-bit integer; anything else is absent.
    static std::optional<qint64> integer(const nlohmann::json& value);
    // Compact; nlohmann keeps object members ordered by their UTF-8 bytes, which are the files' sorted keys.
    static QByteArray bytesOf(const nlohmann::json& value);
};
