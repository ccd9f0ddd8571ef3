/*
 * Turns the usage records into JSON and back. Decoding is all or nothing: one bad record, count,
 * date or day key rejects the whole text, so the caller gets either data that keeps the rules or
 * nothing. Counts are checked from the top down, each against the level above it. The day key
 * functions serve the decoder and the store alike, which relies on the keys sorting as dates.
 */
#include "library/UsageFileFormat.h"

#include "library/StoredJson.h"

#include <nlohmann/json.hpp>

#include <limits>

using nlohmann::json;

namespace {
// A missing or null date is absent; anything but a number makes the file undecodable.
bool readOptionalDate(const json& record, const char* key, std::optional<double>& date) {
    auto member = record.find(key);
    if (member == record.end() || member->is_null())
        return true;
    if (!member->is_number())
        return false;
    date = member->get<double>();
    return true;
}
// The file's total is passed in because no record may count more uses than the whole file does.
std::optional<UsageStore::Record> decodeRecord(const json& value, qint64 lifetimeTotal) {
    if (!value.is_object())
        return std::nullopt;
    auto name = value.find("name");
    auto lifetimeCount = value.find("lifetimeCount");
    auto days = value.find("days");
    if (name == value.end() || !name->is_string() || lifetimeCount == value.end() || days == value.end() ||
        !days->is_object())
        return std::nullopt;
    UsageStore::Record record;
    record.name = StoredJson::text(name->get_ref<const std::string&>());
    const std::optional<qint64> count = StoredJson::integer(*lifetimeCount);
    if (!count || *count < 0 || *count > lifetimeTotal)
        return std::nullopt;
    record.lifetimeCount = *count;
    if (!readOptionalDate(value, "deletedAt", record.deletedAt) ||
        !readOptionalDate(value, "lastUsedAt", record.lastUsedAt))
        return std::nullopt;
    for (const auto& [key, dayValue] : days->items()) {
        const std::optional<qint64> dayCount = StoredJson::integer(dayValue);
        const QString dayKey = StoredJson::text(key);
        // Each day is held against the record's count by itself: with a lifetimeCount of 5, a day
        // of 6 is refused.
        if (!dayCount || *dayCount < 0 || *dayCount > record.lifetimeCount ||
            !UsageFileFormat::isValidDayKey(dayKey))
            return std::nullopt;
        record.days.insert(dayKey, *dayCount);
    }
    return record;
}

} // namespace

std::optional<UsageStore::File> UsageFileFormat::decode(QByteArrayView bytes) {
    // With exceptions turned off, a syntax error yields a discarded value, which is no object and
    // so fails the next test.
    const json root = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!root.is_object())
        return std::nullopt;
    auto schemaVersion = root.find("schemaVersion");
    auto lifetimeTotal = root.find("lifetimeTotal");
    auto snippets = root.find("snippets");
    if (schemaVersion == root.end() || lifetimeTotal == root.end() || snippets == root.end() ||
        !snippets->is_object())
        return std::nullopt;
    UsageStore::File file;
    const std::optional<qint64> version = StoredJson::integer(*schemaVersion);
    const std::optional<qint64> total = StoredJson::integer(*lifetimeTotal);
    // An absent version also differs from 1, so a version that is no integer ends here too.
    if (version != 1 || !total || *total < 0)
        return std::nullopt;
    file.lifetimeTotal = *total;
    for (const auto& [key, value] : snippets->items()) {
        std::optional<UsageStore::Record> record = decodeRecord(value, file.lifetimeTotal);
        if (!record)
            return std::nullopt;
        file.snippets.insert(StoredJson::text(key), std::move(*record));
    }
    return file;
}

QByteArray UsageFileFormat::encode(const UsageStore::File& file) {
    // nlohmann's objects keep their keys sorted by UTF-8 bytes, which is code-point order.
    json snippets = json::object();
    for (auto record = file.snippets.cbegin(); record != file.snippets.cend(); ++record) {
        json days = json::object();
        for (auto day = record->days.cbegin(); day != record->days.cend(); ++day)
            days[day.key().toStdString()] = day.value();
        json encoded = {{"name", record->name.toStdString()},
                        {"lifetimeCount", record->lifetimeCount},
                        {"days", std::move(days)}};
        // Absent dates are left out instead of written as null; the decoder reads both the same
        // way.
        if (record->deletedAt)
            encoded["deletedAt"] = *record->deletedAt;
        if (record->lastUsedAt)
            encoded["lastUsedAt"] = *record->lastUsedAt;
        snippets[record.key().toStdString()] = std::move(encoded);
    }
    const json root = {{"schemaVersion", file.schemaVersion},
                       {"lifetimeTotal", file.lifetimeTotal},
                       {"snippets", std::move(snippets)}};
    return QByteArray::fromStdString(root.dump());
}

// The zero padding makes string order equal date order: 5 March 2024 becomes "2024-03-05", which
// sorts before "2024-11-01".
QString UsageFileFormat::dayKey(QDate date) {
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

bool UsageFileFormat::isValidDayKey(const QString& key) {
    if (key.size() != 10 || key[4] != u'-' || key[7] != u'-')
        return false;
    // toInt() alone would accept a sign or a space, so "2024-+1-05" would pass as January without
    // this test.
    for (int index : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (key[index] < u'0' || key[index] > u'9')
            return false;
    }
    const int year = key.first(4).toInt();
    const int month = key.sliced(5, 2).toInt();
    const int day = key.sliced(8, 2).toInt();
    // Refuses days the calendar lacks, such as "2023-02-29", and the year 0000.
    return QDate::isValid(year, month, day);
}
