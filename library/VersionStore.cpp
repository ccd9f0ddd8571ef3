/*
 * Keeps a short history of earlier texts for each snippet, converts it to and from JSON, and hands
 * the bytes to m_file, which drives loading and saving. Decoding is all or nothing: one bad member
 * rejects the whole file, so m_data holds either the complete decoded content or its defaults. An
 * edit changes m_data, emits dataChanged and marks the file changed; the bytes are produced only
 * when save() runs, and setData() leaves the marking to its caller. A deleted snippet passes
 * through stages: markPendingPurge() hides its history, reconcile() releases ids that have
 * returned, finishPurge() empties what is left, and the following save drops the finished ids from
 * the pending set.
 */
#include "library/VersionStore.h"

#include "library/CanonicalText.h"
#include "library/DurableWriter.h"
#include "library/StatusCenter.h"
#include "library/StoredJson.h"
#include "library/UuidText.h"
#include "platform/Scheduler.h"
#include "platform/UndoManager.h"

#include <nlohmann/json.hpp>

#include <QStringList>

#include <algorithm>
#include <limits>
#include <vector>

using nlohmann::json;

namespace {

// A history whose nextNumber has reached this value takes no further versions, because handing
// that number out would increment past the range of qint64. canAddVersion() and takeBaseline()
// test for it before anything is appended.
constexpr qint64 largestNumber = std::numeric_limits<qint64>::max();

// One table serves both directions, rawValue() and kindFromRawValue(). The strings are stored in
// the file, so changing one makes files that contain the old string fail to decode. A kind without
// a row would be written as an empty string, which decoding rejects.
const std::pair<VersionStore::Kind, const char*> kindRawValues[] = {
    {VersionStore::Kind::saved, "saved"},
    {VersionStore::Kind::baseline, "baseline"},
    {VersionStore::Kind::beforeRestore, "beforeRestore"},
    {VersionStore::Kind::unsavedBeforeRestore, "unsavedBeforeRestore"},
    {VersionStore::Kind::beforeImport, "beforeImport"},
    {VersionStore::Kind::imported, "imported"},
};
// The pointer leads into `object`, so it is valid only while that JSON tree lives. A member that
// is present but JSON null still gives a non-null pointer; callers that accept null must test for
// it.
const json* member(const json& object, const char* name) {
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// A missing or mistyped required member gives nullopt, which decodeHistory() and decodeFile() pass
// on, so a single bad version rejects the file. Members with other names are ignored.
std::optional<VersionStore::Version> decodeVersion(const json& value) {
    if (!value.is_object())
        return std::nullopt;
    const json* date = member(value, "date");
    const json* kind = member(value, "kind");
    const json* number = member(value, "number");
    const json* source = member(value, "source");
    const json* versionText = member(value, "text");
    // A date written without a fraction is accepted too, since is_number() holds for integers as
    // well as floating-point values. `number` is tested only for presence here;
    // StoredJson::integer decides below whether its value is usable.
    if (!date || !date->is_number() || !kind || !kind->is_string() || !number || !versionText ||
        !versionText->is_string())
        return std::nullopt;
    VersionStore::Version version;
    version.date = date->get<double>();
    const std::optional<VersionStore::Kind> decodedKind =
        VersionStore::kindFromRawValue(StoredJson::text(kind->get_ref<const std::string&>()));
    const std::optional<qint64> decodedNumber = StoredJson::integer(*number);
    if (!decodedKind || !decodedNumber)
        return std::nullopt;
    version.kind = *decodedKind;
    version.number = *decodedNumber;
    version.text = StoredJson::text(versionText->get_ref<const std::string&>());
    // A missing source and an explicit null both mean none. Any other value that is not a string
    // rejects the version.
    if (source && !source->is_null()) {
        if (!source->is_string())
            return std::nullopt;
        version.source = StoredJson::text(source->get_ref<const std::string&>());
    }
    return version;
}

// Checks shape and types only. The limit on versions, their order and their number range are left
// to isValidHistory(), which decodeFile() calls with the key as well.
std::optional<VersionStore::History> decodeHistory(const json& value) {
    if (!value.is_object())
        return std::nullopt;
    const json* baselineTaken = member(value, "baselineTaken");
    const json* nextNumber = member(value, "nextNumber");
    const json* versions = member(value, "versions");
    if (!baselineTaken || !baselineTaken->is_boolean() || !nextNumber || !versions || !versions->is_array())
        return std::nullopt;
    VersionStore::History history;
    history.baselineTaken = baselineTaken->get<bool>();
    const std::optional<qint64> decodedNextNumber = StoredJson::integer(*nextNumber);
    if (!decodedNextNumber)
        return std::nullopt;
    history.nextNumber = *decodedNextNumber;
    for (const json& element : *versions) {
        std::optional<VersionStore::Version> version = decodeVersion(element);
        if (!version)
            return std::nullopt;
        history.versions.append(std::move(*version));
    }
    return history;
}

// UTF-8 text as a JSON string, escaped as nlohmann escapes it.
void appendString(QByteArray& out, const QByteArray& utf8) {
    static constexpr char hexDigits[] = "0123456789abcdef";
    out.append('"');
    for (const char byte : utf8) {
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there
        // and be taken for a control character. As 195 it passes the test below and is copied
        // unchanged.
        const auto unit = static_cast<unsigned char>(byte);
        if (unit >= 0x20 && byte != '"' && byte != '\\') {
            out.append(byte);
            continue;
        }
        out.append('\\');
        switch (byte) {
        case '"':
        case '\\':
            out.append(byte);
            break;
        case '\b':
            out.append('b');
            break;
        case '\f':
            out.append('f');
            break;
        case '\n':
            out.append('n');
            break;
        case '\r':
            out.append('r');
            break;
        case '\t':
            out.append('t');
            break;
        default:
            out.append("u00");
            out.append(hexDigits[unit >> 4]);
            out.append(hexDigits[unit & 0xF]);
        }
    }
    out.append('"');
}

// Lone surrogates become question marks, as in every other text of the file.
void appendString(QByteArray& out, const QString& text) {
    appendString(out, text.toUtf8());
}

// nlohmann writes the shortest text that reads back as the same double, so no date loses precision.
void appendDate(QByteArray& out, double date) {
    out.append(QByteArray::fromStdString(json(date).dump()));
}

// The member names are written in sorted order by hand: date, kind, number, source, text. A new
// member must go in at its sorted place. A version without a source gets no such member, which
// decodeVersion() reads back as none.
void appendVersion(QByteArray& out, const VersionStore::Version& version) {
    out.append(R"({"date":)");
    appendDate(out, version.date);
    out.append(R"(,"kind":)");
    appendString(out, VersionStore::rawValue(version.kind));
    out.append(R"(,"number":)");
    out.append(QByteArray::number(version.number));
    if (version.source) {
        out.append(R"(,"source":)");
        appendString(out, *version.source);
    }
    out.append(R"(,"text":)");
    appendString(out, version.text);
    out.append('}');
}

void appendHistory(QByteArray& out, const VersionStore::History& history) {
    out.append(R"({"baselineTaken":)");
    out.append(history.baselineTaken ? "true" : "false");
    out.append(R"(,"nextNumber":)");
    out.append(QByteArray::number(history.nextNumber));
    out.append(R"(,"versions":[)");
    for (qsizetype index = 0; index < history.versions.size(); ++index) {
        if (index > 0)
            out.append(',');
        appendVersion(out, history.versions.at(index));
    }
    out.append("]}");
}

// Compact, with every object's members sorted by their UTF-8 bytes, written straight out rather than built as
// a tree of a few objects for every version first.
QByteArray encodeFile(const VersionStore::File& file) {
    // The history is only pointed to, so `file` must stay alive and unchanged until the output is
    // complete. The key is converted once and then serves for both sorting and writing.
    struct Entry {
        QByteArray key;
        const VersionStore::History* history;
    };
    std::vector<Entry> entries;
    entries.reserve(file.snippets.size());
    for (auto entry = file.snippets.cbegin(); entry != file.snippets.cend(); ++entry)
        entries.push_back({entry.key().toUtf8(), &entry.value()});
    // UUID keys already come in that order; others may sort differently by UTF-16 units.
    const auto byBytes = [](const Entry& left, const Entry& right) { return left.key < right.key; };
    if (!std::is_sorted(entries.cbegin(), entries.cend(), byBytes)) {
        // The two orders differ, for example, for U+FF5E and U+1F600: in UTF-16 the second comes
        // first, as D83D is below FF5E, but in UTF-8 the first does, as EF is below F0. A stable
        // sort keeps equal keys in map order, which gives "later" its meaning below.
        std::stable_sort(entries.begin(), entries.end(), byBytes);
        // Of two keys with one UTF-8 form, the later one's history is written.
        std::vector<Entry> distinct;
        // Equal keys are neighbours after the sort, so comparing with the last entry kept is
        // enough.
        for (const Entry& entry : entries) {
            if (!distinct.empty() && distinct.back().key == entry.key)
                distinct.back() = entry;
            else
                distinct.push_back(entry);
        }
        entries = std::move(distinct);
    }
    // Sorted only so that the same content always gives the same bytes.
    QStringList pendingTexts;
    for (const QUuid& id : file.pendingPurge)
        pendingTexts.append(VersionStore::historyKey(id));
    pendingTexts.sort();

    QByteArray out;
    out.append(R"({"pendingPurge":[)");
    for (qsizetype index = 0; index < pendingTexts.size(); ++index) {
        if (index > 0)
            out.append(',');
        appendString(out, pendingTexts.at(index));
    }
    out.append(R"(],"schemaVersion":)");
    out.append(QByteArray::number(file.schemaVersion));
    out.append(R"(,"snippets":{)");
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (index > 0)
            out.append(',');
        appendString(out, entries[index].key);
        out.append(':');
        appendHistory(out, *entries[index].history);
    }
    out.append("}}");
    return out;
}

// Compares whole versions, not just numbers, and keeps the order of `versions`. Called with a
// history before and after a change, it gives what the change took out; with the arguments
// swapped, what it put in.
QList<VersionStore::Version> versionsMissingFrom(const QList<VersionStore::Version>& versions,
                                                 const QList<VersionStore::Version>& others) {
    QList<VersionStore::Version> missing;
    for (const VersionStore::Version& version : versions) {
        if (!others.contains(version))
            missing.append(version);
    }
    return missing;
}

// The number to drop from a history over the limit: the oldest version not being put back that the user
// did not save, else the oldest one not being put back, else the oldest.
qint64 numberToDrop(const QList<VersionStore::Version>& versions, const QSet<qint64>& numbersPutBack) {
    const VersionStore::Version* oldestNotPutBack = nullptr;
    // The list must be in ascending order, so the first match is the oldest. With 1 saved, 2
    // baseline and 3 saved, and only 3 being put back, 1 is remembered as the fallback and 2 is
    // returned. If 2 is being put back as well, the loop ends and 1 is returned.
    for (const VersionStore::Version& version : versions) {
        if (numbersPutBack.contains(version.number))
            continue;
        if (version.kind != VersionStore::Kind::saved)
            return version.number;
        if (!oldestNotPutBack)
            oldestNotPutBack = &version;
    }
    // first() needs a non-empty list, which the caller ensures by asking only while the list is
    // over the limit.
    return oldestNotPutBack ? oldestNotPutBack->number : versions.first().number;
}

} // namespace

// With versions 3 to 7 and nextNumber 8, the new version gets 8 and 3 is dropped; if `kept` is 3,
// 4 is dropped instead. The caller must make sure beforehand that nextNumber can still be
// incremented.
VersionStore::Version VersionStore::History::appendVersion(double date, const QString& text, Kind kind,
                                                           const std::optional<QString>& source,
                                                           std::optional<qint64> kept) {
    // The values follow the declaration order of Version's fields. The number is used up here for
    // good: deleting the version later does not lower nextNumber.
    const Version added{nextNumber++, date, text, kind, source};
    versions.append(added);
    while (versions.size() > maximumVersions) {
        // An empty `kept` compares unequal to every number, so then only the new version is
        // protected.
        const auto oldest = std::ranges::find_if(versions, [&](const Version& candidate) {
            return candidate.number != kept && candidate.number != added.number;
        });
        // Ends the loop when only protected versions remain, since erase() must not be given
        // end().
        if (oldest == versions.end())
            break;
        versions.erase(oldest);
    }
    return added;
}

std::optional<QString> VersionStore::Version::label() const {
    switch (kind) {
    case Kind::saved:
        return std::nullopt;
    case Kind::baseline:
        return QStringLiteral("Saved automatically before your first edit");
    case Kind::beforeRestore:
        return QStringLiteral("Saved automatically before restoring");
    case Kind::unsavedBeforeRestore:
        return QStringLiteral("Unsaved changes, saved automatically before restoring");
    case Kind::beforeImport:
        return QStringLiteral("Saved automatically before import");
    case Kind::imported:
        // An imported version without a source reads "Imported from file".
        return QStringLiteral("Imported from ") + source.value_or(QStringLiteral("file"));
    }
    return std::nullopt;
}

// Text and source compare by canonical equivalence, so a composed é equals e followed by a
// combining accent. Dates compare exactly, which still holds after a save and load because the
// file keeps their full precision. The undo code relies on this to tell which versions a change
// touched.
bool VersionStore::Version::operator==(const Version& other) const {
    const bool sameSource = source.has_value() == other.source.has_value() &&
                            (!source || CanonicalText::equal(*source, *other.source));
    return number == other.number && date == other.date && kind == other.kind && sameSource &&
           CanonicalText::equal(text, other.text);
}

VersionStore::VersionStore(const QString& fileURL, Scheduler& scheduler, StatusCenter& statusCenter,
                           FileOperations& files, QObject* parent)
    : QObject(parent), m_file(fileURL,
                              {QStringLiteral("snippet history"), QStringLiteral("versions.json.bak"),
                               QStringLiteral("Your snippets are unchanged."),
                               QStringLiteral("Your snippet library is separate."), true},
                              statusCenter, files),
      m_scheduler(scheduler) {
    m_file.setOnSaveErrorChange([this] { emit saveErrorChanged(); });
    load();
}

QString VersionStore::rawValue(Kind kind) {
    for (const auto& [candidate, raw] : kindRawValues) {
        if (candidate == kind)
            return QLatin1String(raw);
    }
    return {};
}

std::optional<VersionStore::Kind> VersionStore::kindFromRawValue(const QString& rawValue) {
    for (const auto& [kind, raw] : kindRawValues) {
        if (rawValue == QLatin1String(raw))
            return kind;
    }
    return std::nullopt;
}

// Lookups by id in m_data.snippets go through this function, as does writing the pending ids, so
// an id has one spelling throughout. A key built in another way could miss its entry.
QString VersionStore::historyKey(const QUuid& id) {
    return UuidText::format(id);
}

// Gaps are allowed, since deletions leave them: numbers 2 and 5 with nextNumber 6 are valid. The
// orders 5, 2 and 2, 2 are not, and neither is 2, 6, because 6 would be handed out again.
bool VersionStore::isValidHistory(const QString& key, const History& history) {
    if (!UuidText::parse(key) || history.nextNumber < 1 || history.versions.size() > maximumVersions)
        return false;
    // Starting from 0 also requires the first number to be at least 1.
    qint64 previous = 0;
    for (const Version& version : history.versions) {
        if (version.number <= previous || version.number >= history.nextNumber)
            return false;
        previous = version.number;
    }
    return true;
}

std::optional<VersionStore::File> VersionStore::decodeFile(QByteArrayView bytes) {
    // With exceptions turned off, malformed input gives a discarded value. That is not an object,
    // so the next test covers it along with valid JSON of another type.
    const json root = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!root.is_object())
        return std::nullopt;
    const json* pendingPurge = member(root, "pendingPurge");
    const json* schemaVersion = member(root, "schemaVersion");
    const json* snippets = member(root, "snippets");
    if (!pendingPurge || !pendingPurge->is_array() || !schemaVersion || !snippets || !snippets->is_object())
        return std::nullopt;
    File file;
    const std::optional<qint64> decodedSchemaVersion = StoredJson::integer(*schemaVersion);
    // Comparing the optional itself rejects both a value that is no integer and any schema version
    // other than 1.
    if (decodedSchemaVersion != 1)
        return std::nullopt;
    for (const json& element : *pendingPurge) {
        if (!element.is_string())
            return std::nullopt;
        const std::optional<QUuid> id =
            UuidText::parse(StoredJson::text(element.get_ref<const std::string&>()));
        if (!id)
            return std::nullopt;
        file.pendingPurge.insert(*id);
    }
    for (const auto& [name, value] : snippets->items()) {
        std::optional<History> history = decodeHistory(value);
        const QString key = StoredJson::text(name);
        if (!history || !isValidHistory(key, *history))
            return std::nullopt;
        file.snippets.insert(key, std::move(*history));
    }
    return file;
}

// Tells observers but does not mark the file changed. save() depends on that when it adopts
// content that has just been written, where marking would make the store dirty again.
void VersionStore::setData(const File& data) {
    m_data = data;
    emit dataChanged();
}

void VersionStore::markChanged() {
    m_file.markChanged();
}

// Loading.

void VersionStore::load() {
    std::optional<File> decoded;
    // The first callback judges the bytes and leaves its result in `decoded`. The second writes
    // that result back without rotating the backup and dereferences it, so it may run only after
    // the first has accepted something.
    const bool loaded = m_file.load(
        [&](const QByteArray& bytes) {
            decoded = decodeFile(bytes);
            return decoded.has_value();
        },
        [&] { return writeFile(*decoded, m_file.fileURL(), false); });
    // No dataChanged is emitted: load() runs in the constructor, before anyone can have connected
    // to the signal. If loading fails, m_data keeps its default, empty content.
    if (loaded)
        m_data = std::move(*decoded);
}

// Saving.

void VersionStore::report(int error) {
    m_file.report(error);
}

int VersionStore::writeFile(const File& file, const QString& path, bool rotateBackup) {
    return m_file.write(encodeFile(file), path, rotateBackup);
}

void VersionStore::save(const QString& libraryURL) {
    // Declared outside the callbacks because purgedContent fills it and purgeWritten then
    // publishes the same value as the current data.
    File purged;
    m_file.save({
        .content = [&] { return encodeFile(m_data); },
        .purgedContent =
            [&] {
                // The finished ids leave a copy first; m_data keeps them until purgeWritten adopts
                // the copy. Only completed ids are subtracted, so with A and B pending and only A
                // completed, B stays pending and hidden.
                purged = m_data;
                purged.pendingPurge.subtract(m_file.completedPurge());
                return encodeFile(purged);
            },
        .afterWrite =
            [&] {
                // The flag comes from finishPurge() and is cleared only in the saved callback, so
                // until then each run of this step refreshes the library's backup. Without the
                // flag there is nothing to do, and 0 reports success.
                return m_scrubSnippetBackup ? DurableWriter::refreshBackup(m_file.files(), libraryURL) : 0;
            },
        .purgeWritten = [&] { setData(purged); },
        .saved = [&] { m_scrubSnippetBackup = false; },
    });
}

// Queries.

VersionStore::History VersionStore::history(const QUuid& id) const {
    // An id without an entry reads as a default history: no baseline taken, next number 1, no
    // versions. Reading creates no entry; storeHistory() does.
    return m_data.snippets.value(historyKey(id));
}

void VersionStore::storeHistory(const QUuid& id, const History& history) {
    m_data.snippets.insert(historyKey(id), history);
    emit dataChanged();
    markChanged();
}

QList<VersionStore::Version> VersionStore::versions(const QUuid& id) const {
    if (m_data.pendingPurge.contains(id))
        return {};
    return history(id).versions;
}

bool VersionStore::canAddVersion(const QUuid& id, const QString& text) const {
    if (!m_file.writable() || m_data.pendingPurge.contains(id))
        return false;
    const auto entry = m_data.snippets.constFind(historyKey(id));
    if (entry != m_data.snippets.cend() && entry->nextNumber == largestNumber)
        return false;
    // Only the newest version is compared, so a text may return later: after A and then B, A can
    // be added again, but B cannot.
    const QList<Version> current = versions(id);
    return current.isEmpty() || !CanonicalText::equal(current.last().text, text);
}

// Gives only histories that are not waiting to be purged, so hidden ones stay out of the
// statistics even though their versions are still stored.
QMap<QString, VersionStore::History> VersionStore::liveHistories() const {
    QMap<QString, History> live;
    for (auto entry = m_data.snippets.cbegin(); entry != m_data.snippets.cend(); ++entry) {
        const std::optional<QUuid> id = UuidText::parse(entry.key());
        if (id && !m_data.pendingPurge.contains(*id))
            live.insert(entry.key(), entry.value());
    }
    return live;
}

QString VersionStore::statisticsText() const {
    qint64 versionCount = 0;
    qint64 snippetCount = 0;
    for (const History& history : liveHistories()) {
        versionCount += history.versions.size();
        // Cleared and purged histories keep their entries, so an empty one must not count as a
        // snippet. Histories of 3, 0 and 1 versions give "4 versions across 2 snippets".
        if (!history.versions.isEmpty())
            ++snippetCount;
    }
    return QString::number(versionCount) +
           (versionCount == 1 ? QStringLiteral(" version across ") : QStringLiteral(" versions across ")) +
           QString::number(snippetCount) +
           (snippetCount == 1 ? QStringLiteral(" snippet") : QStringLiteral(" snippets")) +
           QStringLiteral(". Each snippet keeps its last 5.");
}

// Automatic versions.

void VersionStore::takeBaseline(const QUuid& id, const QString& savedText) {
    if (!m_file.writable())
        return;
    History updated = history(id);
    // The flag limits a history to one baseline, and it outlives the version itself: deleting or
    // clearing the baseline does not cause another to be taken.
    if (updated.baselineTaken)
        return;
    // When the id is pending or its numbers are used up, no version is added, but the flag is
    // still set and stored below, so later calls return early.
    if (!m_data.pendingPurge.contains(id) && updated.nextNumber < largestNumber) {
        updated.appendVersion(m_scheduler.now(), savedText, Kind::baseline);
    }
    updated.baselineTaken = true;
    storeHistory(id, updated);
}

// Sets the flag without adding a version, so a later takeBaseline() for this history does nothing.
void VersionStore::markBaselineTaken(const QUuid& id) {
    if (!m_file.writable())
        return;
    History updated = history(id);
    if (updated.baselineTaken)
        return;
    updated.baselineTaken = true;
    storeHistory(id, updated);
}

// Deletions with undo.

void VersionStore::deleteVersion(const QUuid& id, const QString& actionName, UndoManager* undoManager,
                                 qint64 number) {
    removeVersions(id, actionName, undoManager,
                   [number](const Version& version) { return version.number == number; });
}

// The bound is exclusive and need not exist in the history: with versions 3, 4 and 6, passing 4
// removes only 3, and passing 5 removes 3 and 4.
void VersionStore::deleteOlderVersions(const QUuid& id, const QString& actionName, UndoManager* undoManager,
                                       qint64 number) {
    removeVersions(id, actionName, undoManager,
                   [number](const Version& version) { return version.number < number; });
}

void VersionStore::removeVersions(const QUuid& id, const QString& actionName, UndoManager* undoManager,
                                  const std::function<bool(const Version&)>& isRemoved) {
    if (!m_file.writable() || m_data.pendingPurge.contains(id))
        return;
    const auto entry = m_data.snippets.constFind(historyKey(id));
    if (entry == m_data.snippets.cend())
        return;
    History updated = entry.value();
    QList<Version> kept;
    for (const Version& version : updated.versions) {
        if (!isRemoved(version))
            kept.append(version);
    }
    // Nothing matched, so no undo step is registered and the file is not marked changed.
    if (kept.size() == updated.versions.size())
        return;
    // The inverse of a removal has nothing to take out and puts back exactly the versions that
    // were not kept.
    if (undoManager)
        registerHistoryUndo(*undoManager, id, {}, versionsMissingFrom(updated.versions, kept), actionName);
    updated.versions = kept;
    storeHistory(id, updated);
}

// Only the versions go. The entry keeps baselineTaken and nextNumber, so with nextNumber 6 the
// first version added after clearing is number 6.
void VersionStore::clearHistory(const QUuid& id, const QString& actionName, UndoManager* undoManager) {
    if (!m_file.writable() || m_data.pendingPurge.contains(id))
        return;
    const auto entry = m_data.snippets.constFind(historyKey(id));
    if (entry == m_data.snippets.cend() || entry->versions.isEmpty())
        return;
    History updated = entry.value();
    if (undoManager)
        registerHistoryUndo(*undoManager, id, {}, updated.versions, actionName);
    updated.versions.clear();
    storeHistory(id, updated);
}

void VersionStore::registerHistoryUndo(UndoManager& undoManager, const QUuid& id,
                                       const QList<Version>& versionsToRemove,
                                       const QList<Version>& versionsToAdd, const QString& actionName) {
    // This store is registered as the target, which lets clearAll() find and remove these steps
    // later. The version lists are captured by value, since the history may have changed by the
    // time the step runs, and the manager is held weakly so that undoHistoryChange() can test
    // whether it still exists.
    undoManager.registerUndo(static_cast<QObject*>(this),
                             [this, id, versionsToRemove, versionsToAdd, actionName,
                              manager = QPointer<UndoManager>(&undoManager)] {
                                 undoHistoryChange(id, versionsToRemove, versionsToAdd, actionName, manager);
                             });
    undoManager.setActionName(actionName);
}

void VersionStore::undoHistoryChange(const QUuid& id, const QList<Version>& versionsToRemove,
                                     const QList<Version>& versionsToAdd, const QString& actionName,
                                     const QPointer<UndoManager>& undoManager) {
    // Starts from the history as it is now, not from a snapshot, so versions added since survive.
    // If 2 was deleted from 1, 2, 3 and 4 was added afterwards, undo gives 1, 2, 3, 4.
    History updated = history(id);
    const QList<Version> before = updated.versions;
    QSet<qint64> numbersToRemove;
    for (const Version& version : versionsToRemove)
        numbersToRemove.insert(version.number);
    QList<Version> versions;
    QSet<qint64> presentNumbers;
    for (const Version& version : before) {
        if (!numbersToRemove.contains(version.number)) {
            versions.append(version);
            presentNumbers.insert(version.number);
        }
    }
    QSet<qint64> numbersPutBack;
    // A version whose number is already present is not added twice, as numbers must be unique
    // within a history. It still counts as put back and so is protected from being dropped below.
    for (const Version& version : versionsToAdd) {
        numbersPutBack.insert(version.number);
        if (!presentNumbers.contains(version.number)) {
            versions.append(version);
            presentNumbers.insert(version.number);
        }
    }
    // Versions put back were appended at the end. Ascending order must be restored before
    // numberToDrop() looks for the oldest, and isValidHistory() requires it at the next load.
    std::stable_sort(versions.begin(), versions.end(),
                     [](const Version& left, const Version& right) { return left.number < right.number; });
    // Suppose versions 1 to 5 were cleared and saved versions 6 and 7 followed. Undo makes seven,
    // so 6 is dropped and then 7, leaving 1 to 5. Were 7 automatic, it would go before 6.
    while (versions.size() > maximumVersions) {
        const qint64 dropped = numberToDrop(versions, numbersPutBack);
        versions.removeIf([dropped](const Version& version) { return version.number == dropped; });
    }
    // The inverse comes from the actual before and after, not from the arguments, so it also
    // restores versions dropped for the limit. In the example above, redo removes 1 to 5 and
    // brings back 6 and 7.
    if (undoManager)
        registerHistoryUndo(*undoManager, id, versionsMissingFrom(versions, before),
                            versionsMissingFrom(before, versions), actionName);
    updated.versions = versions;
    storeHistory(id, updated);
}

void VersionStore::clearAll(const QList<UndoManager*>& undoManagers) {
    if (!m_file.writable())
        return;
    // Anyone who remembers an earlier clearGeneration() can tell by comparing that a clear
    // happened in between.
    ++m_clearGeneration;
    for (UndoManager* undoManager : undoManagers) {
        // The undo steps hold copies of version texts, so leaving them would let an undo bring
        // cleared texts back.
        if (undoManager)
            undoManager->removeAllActions(static_cast<const QObject*>(this));
    }
    // Entries are emptied in place rather than removed, so numbering continues and no second
    // baseline is taken.
    for (History& history : m_data.snippets)
        history.versions.clear();
    // No backup may keep what was cleared.
    m_file.requestBackupScrub();
    emit dataChanged();
    markChanged();
}

// Deleted snippets.

void VersionStore::markPendingPurge(const QUuid& id) {
    markPendingPurge(QList<QUuid>{id});
}

void VersionStore::markPendingPurge(const QList<QUuid>& ids) {
    if (!m_file.writable())
        return;
    for (const QUuid& id : ids) {
        m_file.keepPending(id);
        // The history itself is not touched. versions(), canAddVersion() and liveHistories() check
        // this set, so taking the id out again makes the history visible as it was.
        m_data.pendingPurge.insert(id);
    }
    m_file.requestBackupScrub();
    emit dataChanged();
    markChanged();
}

void VersionStore::reconcile(const QList<Snippet>& oldSnippets, const QList<Snippet>& newSnippets) {
    if (!m_file.writable())
        return;
    // Nobody left and nobody waits to be purged.
    if (m_data.pendingPurge.isEmpty() && Snippet::sameIDsInOrder(oldSnippets, newSnippets))
        return;
    const QSet<QUuid> newIDs = Snippet::idsOf(newSnippets);
    QSet<QUuid> pending = m_data.pendingPurge;
    // Releases ids that are in the library again: with A and B pending and B in the new list, only
    // A stays. Ids are never added here, since that is the work of markPendingPurge().
    pending.subtract(newIDs);
    const bool someoneLeft =
        std::any_of(oldSnippets.cbegin(), oldSnippets.cend(),
                    [&](const Snippet& snippet) { return !newIDs.contains(snippet.id); });
    if (pending == m_data.pendingPurge && !someoneLeft)
        return;
    // Also when unchanged: a snippet leaving the list must lead to a history save.
    m_data.pendingPurge = pending;
    emit dataChanged();
    markChanged();
}

void VersionStore::finishPurge(const QSet<QUuid>& idsInLibrary) {
    if (!m_file.writable() || m_data.pendingPurge.isEmpty())
        return;
    // The whole pending set is recorded as completed, including ids found in the library. The save
    // that writes the purged content takes exactly these ids out of pendingPurge.
    m_file.setCompletedPurge(m_data.pendingPurge);
    for (const QUuid& id : std::as_const(m_data.pendingPurge)) {
        // A snippet that is in the library keeps its versions, and they become visible again once
        // its id has left the pending set.
        if (idsInLibrary.contains(id))
            continue;
        // The entry stays with its next number, so numbers are never reused should the id return.
        const auto entry = m_data.snippets.find(historyKey(id));
        if (entry != m_data.snippets.end())
            entry->versions.clear();
    }
    m_file.requestBackupScrub();
    // Makes the next save refresh the library's own backup as well, through the afterWrite step.
    m_scrubSnippetBackup = true;
    emit dataChanged();
    markChanged();
}

// Each id ends up just as `histories` has it, with its baseline flag and next number; entries
// there for other ids are ignored. An id it lacks loses its whole entry, unlike in finishPurge(),
// and then reads as a default history.
void VersionStore::replaceHistories(const QSet<QUuid>& ids, const QMap<QString, History>& histories) {
    for (const QUuid& id : ids) {
        const QString key = historyKey(id);
        const auto replacement = histories.constFind(key);
        if (replacement != histories.cend())
            m_data.snippets.insert(key, replacement.value());
        else
            m_data.snippets.remove(key);
    }
    emit dataChanged();
    markChanged();
}
