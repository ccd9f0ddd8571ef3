/*
 * Keeps drafts in memory as a File value and turns it to and from strictly checked JSON, while
 * SideFileStore handles the file itself. Edits change m_data and mark the file changed, and save()
 * then writes a copy that also includes published drafts. Purging takes several steps:
 * markPendingPurge hides a draft, finishPurge removes it once its snippet has left the library,
 * and the next save drops the pending ids and cleans the quarantined copies. reconcile takes ids
 * off the pending list when their snippets are present again.
 */
#include "library/DraftStore.h"

#include "library/CanonicalText.h"
#include "library/DurableWriter.h"
#include "library/StatusCenter.h"
#include "library/StoredJson.h"
#include "library/UuidText.h"

#include <QFileInfo>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

using nlohmann::json;

namespace {

// Writing JSON back recurses once per level; deeper quarantines are refused like any other malformed file.
constexpr int maximumQuarantineDepth = 512;
// The hyphenated 36-character form, in either case.
json encoded(const DraftStore::File& file) {
    json snippets = json::object();
    for (auto draft = file.snippets.cbegin(); draft != file.snippets.cend(); ++draft)
        snippets[StoredJson::utf8(draft.key())] = StoredJson::utf8(draft.value());
    QStringList pendingIDs;
    for (const QUuid& id : file.pendingPurge)
        pendingIDs << DraftStore::uuidText(id);
    // The order carries no meaning; a fixed one keeps equal content byte for byte equal.
    pendingIDs.sort();
    json pendingPurge = json::array();
    for (const QString& id : pendingIDs)
        pendingPurge.push_back(StoredJson::utf8(id));
    json root = {{"pendingPurge", std::move(pendingPurge)},
                 {"schemaVersion", file.schemaVersion},
                 {"snippets", std::move(snippets)}};
    // The key is left out when there are no numbers at all, and decodeFile reads a missing key as
    // none.
    if (file.importedVersions) {
        json importedVersions = json::object();
        for (auto entry = file.importedVersions->cbegin(); entry != file.importedVersions->cend(); ++entry)
            importedVersions[StoredJson::utf8(entry.key())] = entry.value();
        root["importedVersions"] = std::move(importedVersions);
    }
    return root;
}

// What the system says of a file that is not in the shape the program needs.
QString corruptFileDescription(const QString& path) {
    return QStringLiteral("The file “") + QFileInfo(path).fileName() +
           QStringLiteral("” couldn't be opened because it isn't in the correct format");
}

} // namespace

DraftStore::DraftStore(const QString& fileURL, StatusCenter& statusCenter, FileOperations& files)
    : m_file(fileURL,
             {QStringLiteral("snippet drafts"), QStringLiteral("drafts.json.bak"),
              QStringLiteral("Your saved snippets are unchanged."),
              QStringLiteral("Your saved snippets are separate."), false},
             statusCenter, files) {
    load();
}

QString DraftStore::uuidText(const QUuid& id) {
    return UuidText::format(id);
}

// One bad entry refuses the whole file rather than being skipped, so a result is either complete
// or nothing. Parsing is told not to throw: malformed bytes give a discarded value, which fails
// the object check.
std::optional<DraftStore::File> DraftStore::decodeFile(QByteArrayView bytes) {
    const json root = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!root.is_object())
        return std::nullopt;
    const auto schemaVersion = root.find("schemaVersion");
    const auto snippets = root.find("snippets");
    const auto pendingPurge = root.find("pendingPurge");
    if (schemaVersion == root.end() || snippets == root.end() || !snippets->is_object() ||
        pendingPurge == root.end() || !pendingPurge->is_array())
        return std::nullopt;
    File file;
    const std::optional<qint64> version = StoredJson::integer(*schemaVersion);
    // An empty optional also differs from 1, so a version that is not an integer is refused along
    // with other version numbers.
    if (version != 1)
        return std::nullopt;
    for (const auto& [key, draft] : snippets->items()) {
        const QString id = StoredJson::text(key);
        if (!draft.is_string() || !UuidText::parse(id))
            return std::nullopt;
        file.snippets.insert(id, StoredJson::text(draft.get_ref<const std::string&>()));
    }
    for (const json& entry : *pendingPurge) {
        if (!entry.is_string())
            return std::nullopt;
        const QString id = StoredJson::text(entry.get_ref<const std::string&>());
        if (!UuidText::parse(id))
            return std::nullopt;
        file.pendingPurge.insert(QUuid::fromString(id));
    }
    // Has to follow the snippets loop, because each number must belong to a draft already read,
    // matched by the exact key text. A null value is treated like a missing key.
    const auto importedVersions = root.find("importedVersions");
    if (importedVersions != root.end() && !importedVersions->is_null()) {
        if (!importedVersions->is_object())
            return std::nullopt;
        QMap<QString, qint64> numbers;
        for (const auto& [key, value] : importedVersions->items()) {
            const QString id = StoredJson::text(key);
            const std::optional<qint64> number = StoredJson::integer(value);
            if (!number || *number < 1 || !file.snippets.contains(id))
                return std::nullopt;
            numbers.insert(id, *number);
        }
        file.importedVersions = numbers;
    }
    return file;
}

void DraftStore::load() {
    std::optional<File> decoded;
    // The first callback leaves its result in `decoded` and the second writes that result back to
    // the main path, so the second depends on the first having accepted some bytes. When loading
    // fails, m_data keeps its defaults: version 1 and no drafts.
    const bool loaded = m_file.load(
        [&](const QByteArray& bytes) {
            decoded = decodeFile(bytes);
            return decoded.has_value();
        },
        [&] { return m_file.write(StoredJson::bytesOf(encoded(*decoded)), m_file.fileURL(), false); });
    if (loaded)
        m_data = *decoded;
}

std::optional<QString> DraftStore::draft(const QUuid& id) const {
    // Checked before the lookup because the text of a pending id can still be in the map.
    if (m_data.pendingPurge.contains(id))
        return std::nullopt;
    const auto entry = m_data.snippets.constFind(uuidText(id));
    if (entry == m_data.snippets.cend())
        return std::nullopt;
    return *entry;
}

QSet<QUuid> DraftStore::idsWithDraftEntries() const {
    QSet<QUuid> ids;
    for (auto entry = m_data.snippets.cbegin(); entry != m_data.snippets.cend(); ++entry) {
        // A key that does not parse as a UUID gives a null id and is skipped.
        const QUuid id(entry.key());
        if (!id.isNull())
            ids.insert(id);
    }
    return ids;
}

void DraftStore::setDraft(const std::optional<QString>& text, const QUuid& id) {
    if (!m_file.writable() || m_data.pendingPurge.contains(id))
        return;
    const QString key = uuidText(id);
    const auto current = m_data.snippets.constFind(key);
    const bool hasDraft = current != m_data.snippets.cend();
    // Nothing to do when both sides are absent, or both are present and canonically equal.
    // `*current` is read just when `text` is set and the two presences match, so the iterator then
    // points at an entry. Replacing "é" with "e" plus U+0301 therefore leaves the stored spelling
    // as it was.
    if (text.has_value() == hasDraft && (!text || CanonicalText::equal(*text, *current)))
        return;
    if (text) {
        // Replacing the text leaves the imported-version number alone; just removing the draft
        // drops it.
        m_data.snippets.insert(key, *text);
    } else {
        m_data.snippets.remove(key);
        // A number without its draft would make the whole file unreadable at the next launch.
        if (m_data.importedVersions && m_data.importedVersions->remove(key) > 0 &&
            m_data.importedVersions->isEmpty())
            m_data.importedVersions.reset();
    }
    m_file.markChanged();
}

void DraftStore::setImportedVersion(std::optional<qint64> number, const QUuid& id) {
    if (!m_file.writable())
        return;
    const QString key = uuidText(id);
    std::optional<qint64> current;
    if (m_data.importedVersions && m_data.importedVersions->contains(key))
        current = m_data.importedVersions->value(key);
    if (number == current)
        return;
    // Numbers start at 1; a file holding a lower one could not be read again.
    if (number && (*number < 1 || !m_data.snippets.contains(key)))
        return;
    // Edits a copy, starting from an empty map when there was none. Forgetting the last number
    // turns the map back into none: with {A: 3}, passing none for A empties it, and the key
    // disappears from the written file.
    QMap<QString, qint64> numbers = m_data.importedVersions.value_or(QMap<QString, qint64>());
    if (number)
        numbers.insert(key, *number);
    else
        numbers.remove(key);
    m_data.importedVersions = numbers.isEmpty() ? std::nullopt : std::optional(numbers);
    m_file.markChanged();
}

void DraftStore::dropDraftsEqualToSaved(const QList<Snippet>& snippets) {
    bool removedAny = false;
    for (const Snippet& snippet : snippets) {
        const QString key = uuidText(snippet.id);
        const auto draft = m_data.snippets.constFind(key);
        if (draft == m_data.snippets.cend() || !CanonicalText::equal(*draft, snippet.text))
            continue;
        // The number must go together with the draft, since decodeFile refuses a number whose key
        // has no draft.
        m_data.snippets.erase(draft);
        if (m_data.importedVersions)
            m_data.importedVersions->remove(key);
        removedAny = true;
    }
    // The change is announced once for the whole list, and not at all when no draft matched.
    if (!removedAny)
        return;
    if (m_data.importedVersions && m_data.importedVersions->isEmpty())
        m_data.importedVersions.reset();
    m_file.markChanged();
}

void DraftStore::markPendingPurge(const QUuid& id) {
    markPendingPurge(QList<QUuid>{id});
}

void DraftStore::markPendingPurge(const QList<QUuid>& ids) {
    for (const QUuid& id : ids) {
        m_file.keepPending(id);
        // Just the id is recorded here. The text stays in the map and is written along with the
        // pending id, so the hiding survives a restart until finishPurge removes the draft.
        m_data.pendingPurge.insert(id);
    }
    m_file.requestBackupScrub();
    m_file.markChanged();
}

void DraftStore::finishPurge(const QSet<QUuid>& idsInLibrary) {
    if (m_data.pendingPurge.isEmpty())
        return;
    // The full pending set is handed over, but just the ids missing from the library lose their
    // drafts. With A and B pending and B still in the library, A's draft is deleted and B's is
    // kept. pendingPurge itself is not touched here; save() clears it once the purged content is
    // written.
    m_file.setCompletedPurge(m_data.pendingPurge);
    m_quarantinePurge = m_data.pendingPurge - idsInLibrary;
    for (const QUuid& id : std::as_const(m_quarantinePurge)) {
        const QString key = uuidText(id);
        m_data.snippets.remove(key);
        // An emptied map stays and is written as an empty object.
        if (m_data.importedVersions)
            m_data.importedVersions->remove(key);
    }
    m_file.requestBackupScrub();
    m_file.markChanged();
}

void DraftStore::reconcile(const QList<Snippet>& snippets) {
    if (m_data.pendingPurge.isEmpty())
        return;
    // Takes every id present in the list off the pending set. With A and B pending and a list
    // holding B, A remains, and B's draft becomes visible through draft() again because its entry
    // was never removed.
    QSet<QUuid> stillPending = m_data.pendingPurge;
    for (const Snippet& snippet : snippets)
        stillPending.remove(snippet.id);
    if (stillPending == m_data.pendingPurge)
        return;
    m_data.pendingPurge = stillPending;
    m_file.markChanged();
}

void DraftStore::publishDraft(const QUuid& id, const QString& text) {
    m_publishedDrafts.insert(id, text);
}

void DraftStore::clearPublishedDrafts() {
    if (m_publishedDrafts.isEmpty())
        return;
    m_publishedDrafts.clear();
    // Published texts are part of what save() writes, so dropping them changes the file's content
    // and it has to be written again even though m_data is the same.
    m_file.setDirty();
}

void DraftStore::save() {
    if (!m_file.dirty() || !m_file.writable())
        return;
    // Published drafts are merged into this copy alone, so draft() and the other lookups on m_data
    // never see them.
    File content = m_data;
    for (auto published = m_publishedDrafts.cbegin(); published != m_publishedDrafts.cend(); ++published) {
        const QString key = uuidText(published.key());
        // A draft in the store wins over a published one.
        if (!content.snippets.contains(key) && !content.pendingPurge.contains(published.key()))
            content.snippets.insert(key, published.value());
    }
    // The callbacks refer to the local `content`, so they are valid just during this call.
    // `purgedContent` takes the completed ids out of the copy, and `purgeWritten` then carries the
    // shortened set into m_data, so until that point the store still regards those ids as pending.
    // The ids for quarantine cleaning are kept until `saved` runs.
    m_file.save({
        .content = [&] { return StoredJson::bytesOf(encoded(content)); },
        .purgedContent =
            [&] {
                content.pendingPurge -= m_file.completedPurge();
                return StoredJson::bytesOf(encoded(content));
            },
        .afterWrite =
            [&] {
                // Quarantined copies are cleaned just when a purge is being completed and some of
                // its ids had left the library.
                if (!m_file.completedPurge().isEmpty() && !m_quarantinePurge.isEmpty())
                    scrubQuarantines(m_quarantinePurge);
                // Scrubbing problems go to the status board and do not change this result, so they
                // are not reported as a failed write.
                return 0;
            },
        .purgeWritten = [&] { m_data.pendingPurge = content.pendingPurge; },
        .saved = [&] { m_quarantinePurge.clear(); },
    });
}

void DraftStore::scrubQuarantines(const QSet<QUuid>& ids) {
    const QString folder = FileOperations::folderOf(m_file.fileURL());
    QStringList names;
    // A non-zero result is an error. Without the list of names no quarantine can be found, so the
    // method reports it and stops.
    if (const int error = m_file.files().listDirectory(folder, names)) {
        m_file.statusCenter().setLastError(QStringLiteral("Could not inspect quarantined snippet drafts: ") +
                                           FileOperations::errorText(error) +
                                           QStringLiteral(". The quarantines were kept."));
        return;
    }
    QStringList keys;
    for (const QUuid& id : ids)
        keys << uuidText(id);
    // For a drafts file named drafts.json this matches names that begin with
    // "drafts.json.corrupt-".
    const QString prefix = QFileInfo(m_file.fileURL()).fileName() + QStringLiteral(".corrupt-");
    for (const QString& name : std::as_const(names)) {
        if (!name.startsWith(prefix))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        const QString problem = scrubQuarantine(path, keys);
        // A quarantine that fails is reported and the loop goes on to the next one. Each report
        // replaces or follows the last through the same setLastError call.
        if (!problem.isEmpty()) {
            m_file.statusCenter().setLastError(QStringLiteral("Could not scrub snippet drafts at ") + path +
                                               QStringLiteral(": ") + problem +
                                               QStringLiteral(". The quarantine was kept."));
        }
    }
}

// Works on the raw JSON instead of decodeFile, because a quarantined copy may break the rules that
// decodeFile enforces. Fields it does not know are written back with the rest.
QString DraftStore::scrubQuarantine(const QString& path, const QStringList& keys) {
    QByteArray bytes;
    if (const int error = m_file.files().readFile(path, bytes))
        return FileOperations::errorText(error);
    bool tooDeep = false;
    const auto checkDepth = [&tooDeep](int depth, json::parse_event_t, json&) {
        tooDeep = tooDeep || depth > maximumQuarantineDepth;
        // Returning false would drop the value from the parsed result, so the callback just notes
        // the depth and the refusal comes after parsing.
        return true;
    };
    json root = json::parse(bytes.cbegin(), bytes.cend(), checkDepth, false);
    if (tooDeep || !root.is_object())
        return corruptFileDescription(path);
    const auto snippets = root.find("snippets");
    if (snippets == root.end() || !snippets->is_object())
        return corruptFileDescription(path);
    const auto importedVersions = root.find("importedVersions");
    const bool hasImportedVersions = importedVersions != root.end() && importedVersions->is_object();
    // Erasing inside the nested objects leaves the root's own entries alone, so both iterators
    // stay valid through the loop. A key that is not there is ignored, and the file is rewritten
    // even when nothing matched.
    for (const QString& key : keys) {
        snippets->erase(StoredJson::utf8(key));
        if (hasImportedVersions)
            importedVersions->erase(StoredJson::utf8(key));
    }
    if (const int error = DurableWriter::durableWrite(m_file.files(), StoredJson::bytesOf(root), path, false))
        return FileOperations::errorText(error);
    return {};
}
