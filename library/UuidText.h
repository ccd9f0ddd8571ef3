#pragma once

#include <QString>
#include <QUuid>
#include <optional>

// The one text form of ids in every file: 36 characters, upper case, no braces.
class UuidText {
public:
    static QString format(const QUuid& id);
    // Accepts exactly 8-4-4-4-12 hex digits, in either case; braces and other forms are refused.
    static std::optional<QUuid> parse(const QString& text);
};
