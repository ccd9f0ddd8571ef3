#pragma once

#include "library/UsageStore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <optional>

// The JSON form of the usage file: compact, every object's keys sorted, dates as seconds since 2001.
class UsageFileFormat {
public:
    // Nothing when the text isn't a usage file or breaks one of its rules.
    static std::optional<UsageStore::File> decode(QByteArrayView json);
    static QByteArray encode(const UsageStore::File& file);

    // "yyyy-MM-dd" with a four-digit year.
    static QString dayKey(QDate date);
    // True for the key of a real Gregorian day, written exactly as dayKey() writes it.
    static bool isValidDayKey(const QString& key);
};
