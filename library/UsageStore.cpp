/*
 * Keeps usage counts per snippet and day in m_data and mirrors them to one JSON file. Construction
 * loads the file; later uses, syncs and resets change m_data, then signal and start a debounced
 * save. Writes work on a snapshot handed to the write queue, and m_revision tells a late answer
 * from a current one. Pruning drops old days and long-deleted records at load, before each write
 * and once an hour. A change still waiting for its save reaches the disk only if flush() runs
 * before destruction.
 */
#include "library/UsageStore.h"

#include "library/DurableWriter.h"
#include "library/FileOperations.h"
#include "library/LastUsedText.h"
#include "library/UsageFileFormat.h"
#include "library/UsageWriterThread.h"
#include "library/UuidText.h"
#include "platform/SystemClock.h"
#include "platform/UndoManager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <cmath>
#include <limits>
#include <malloc.h>

namespace {

// In seconds, like the two below. Each edit restarts this short wait; longestSaveDelay keeps a
// steady run of edits from putting the save off without end.
constexpr double debounceDelay = 0.3;
constexpr double longestSaveDelay = 2.0;
constexpr double maintenanceInterval = 3600;
constexpr int keptDays = 400;
constexpr int deletedRecordLifetimeDays = 365;
constexpr double secondsPerDay = 86400;
// Sorts after every day key.
const QString afterEveryDayKey = QStringLiteral("~");

qint64 saturatingAdd(qint64 a, qint64 b) {
    qint64 sum;
    // Overflow needs two operands of the same sign, so the sign of b alone tells which limit was
    // passed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

QString fileName(const QString& path) {
    return QFileInfo(path).fileName();
}

// Platform error strings come without a full stop.
QString sentence(const QString& text) {
    return text.endsWith(u'.') ? text : text + u'.';
}

// The first of two snippets with one id counts.
QHash<QUuid, const Snippet*> firstSnippetsByID(const QList<Snippet>& snippets) {
    // The pointers lead into the given list, which must outlive the hash and stay unchanged
    // meanwhile.
    QHash<QUuid, const Snippet*> firstByID;
    firstByID.reserve(snippets.size());
    // Backwards, so that the first snippet of an id is the one left in place.
    for (auto snippet = snippets.crbegin(); snippet != snippets.crend(); ++snippet)
        firstByID.insert(snippet->id, &*snippet);
    return firstByID;
}

} // namespace

UsageStore::UsageStore(const QString& fileURL, Scheduler& scheduler, FileOperations& files,
                       TimeZoneSource timeZone, std::unique_ptr<UsageWriteQueue> writeQueue, QObject* parent)
    : QObject(parent), m_fileURL(fileURL),
      m_timeZone(timeZone ? std::move(timeZone) : [] { return QTimeZone::systemTimeZone(); }),
      m_scheduler(scheduler), m_files(files),
      m_writeQueue(writeQueue ? std::move(writeQueue) : std::make_unique<UsageWriterThread>()) {
    // Runs after all members are set, since loading can prune and thereby schedule a save. Nobody
    // can be connected yet, so a signal sent from here reaches no one.
    load();
    // Decoding the file takes several times the records' size for a moment; the allocator would keep that.
    malloc_trim(0);
    startMaintenance();
}

UsageStore::~UsageStore() {
    // Both callbacks capture this and must not fire once the store is gone.
    m_maintenance.cancel();
    m_pendingSave.cancel();
}

QTimeZone UsageStore::timeZone() const {
    QTimeZone zone = m_timeZone();
    return zone.isValid() ? zone : QTimeZone::utc();
}

qint64 UsageStore::millisecondsSinceEpoch(double moment) {
    // Dates read from the file are not checked, so keep far-off ones inside what QDateTime takes.
    constexpr double limit = 1e15;
    // Shifts the moment to the Unix epoch. Rounding down keeps moments before the epoch in their
    // own millisecond: -0.0005 s becomes -1 ms, not 0.
    const double milliseconds = std::floor((moment + SystemClock::referenceDateOffset) * 1000.0);
    // Negated so that NaN, which fails every comparison, also takes the lower limit; converting it
    // to an integer would be undefined.
    if (!(milliseconds > -limit))
        return qint64(-limit);
    return qint64(std::min(milliseconds, limit));
}

QDate UsageStore::dayOf(double moment, const QTimeZone& zone) {
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(moment), zone).date();
}

QString UsageStore::dayKey(double moment) const {
    return UsageFileFormat::dayKey(dayOf(moment, timeZone()));
}

QString UsageStore::recordKey(const QUuid& id) {
    return UuidText::format(id);
}

// A missing file means an empty store that may save. A damaged one is moved away and the store
// starts empty.
void UsageStore::load() {
    if (!QFileInfo::exists(m_fileURL))
        return;
    QByteArray contents;
    const int error = m_files.readFile(m_fileURL, contents);
    if (error == FileOperations::fileTooLarge) {
        // Damaged: set aside unread.
        setAside();
        return;
    }
    if (error != 0) {
        // The file may be intact and just unreadable now, so it stays in place and saving is
        // turned off; otherwise the next save would replace it with an almost empty one.
        m_writable = false;
        m_saveError = QStringLiteral("The file “%1” couldn’t be read: %2")
                          .arg(fileName(m_fileURL), FileOperations::errorDescription(error));
        return;
    }
    if (std::optional<File> decoded = UsageFileFormat::decode(contents)) {
        m_data = std::move(*decoded);
        prune();
        return;
    }
    setAside();
}

// The random name keeps an earlier damaged file from being in the way. After a successful move the
// store stays writable and the next save creates a new file; after a failed one, writing stops so
// that the damaged file isn't overwritten.
void UsageStore::setAside() {
    const QString corruptPath =
        m_fileURL + QStringLiteral(".corrupt-") + UuidText::format(QUuid::createUuid());
    QFile file(m_fileURL);
    if (file.rename(corruptPath))
        return;
    m_writable = false;
    m_saveError = QStringLiteral("The damaged file “%1” couldn’t be moved aside: %2")
                      .arg(fileName(m_fileURL), sentence(file.errorString()));
}

// Records grow old even when nobody edits, so this runs by the clock. Each run arms the next one
// before it prunes.
void UsageStore::startMaintenance() {
    m_maintenance = m_scheduler.after(maintenanceInterval, [this] {
        startMaintenance();
        prune();
    });
}

void UsageStore::scheduleSave() {
    ++m_revision;
    m_dirty = true;
    m_pendingSave.cancel();
    const double uptime = m_scheduler.uptime();
    // Marks the start of a run of edits and stays until a save or flush clears it. With a first
    // edit at 10.0 s, one at 11.9 s waits another 0.3 s, while one at 12.1 s is saved with no
    // delay.
    if (!m_firstPendingEdit)
        m_firstPendingEdit = uptime;
    const double delay = uptime - *m_firstPendingEdit >= longestSaveDelay ? 0 : debounceDelay;
    m_pendingSave = m_scheduler.after(delay, [this] { debouncedSave(); });
}

void UsageStore::debouncedSave() {
    if (!m_dirty)
        return;
    // A change the pruning makes goes out with this write.
    prune();
    // The order matters: prune() may have called scheduleSave(), which arms another save and
    // raises m_revision. Cancelling and reading the revision only now lets this write cover that
    // change, and keeps its answer from being taken for an outdated one.
    m_pendingSave.cancel();
    m_firstPendingEdit.reset();
    m_dirty = false;
    const quint64 revision = m_revision;
    m_writeQueue->writeLater(writeOfCurrentData(), [this, revision](std::optional<QString> error) {
        // A newer change or a flush has a write of its own coming.
        if (m_revision != revision)
            return;
        // The data counts as unsaved again. Nothing is timed here; the next change or flush writes
        // it.
        if (error)
            m_dirty = true;
        setSaveError(std::move(error));
    });
}

// Writes at once, even when nothing is dirty, and returns with the result in m_saveError. Raising
// the revision makes the answer of a write queued earlier count for nothing, so it can't replace
// this result. The cancel comes after prune() because that may have armed a save.
void UsageStore::flush() {
    prune();
    ++m_revision;
    m_pendingSave.cancel();
    m_firstPendingEdit.reset();
    std::optional<QString> error = m_writeQueue->writeNow(writeOfCurrentData());
    m_dirty = error.has_value();
    setSaveError(std::move(error));
}

// The closure captures no this, only copies and a reference to the file operations, so it can run
// on another thread while the store goes on changing. The file operations must outlive every
// queued write.
UsageWriteQueue::Write UsageStore::writeOfCurrentData() const {
    // The maps share their contents with the store until it next changes them.
    return [&files = m_files, file = m_data, fileURL = m_fileURL, writable = m_writable] {
        return writeFile(files, file, fileURL, writable);
    };
}

std::optional<QString> UsageStore::writeFile(FileOperations& files, const File& file, const QString& fileURL,
                                             bool writable) {
    if (!writable)
        return QStringLiteral("Usage file could not be loaded; saving is disabled.");
    const QString folder = QFileInfo(fileURL).absolutePath();
    // Any non-zero result is a failure.
    if (files.createDirectories(folder))
        return QStringLiteral("The folder “%1” couldn’t be created.").arg(QDir::toNativeSeparators(folder));
    // Private like the other stores' files, unlike a QSaveFile's new file.
    if (const int error = DurableWriter::durableWrite(files, UsageFileFormat::encode(file), fileURL, false))
        return QStringLiteral("The file “%1” couldn’t be saved: %2")
            .arg(fileName(fileURL), FileOperations::errorDescription(error));
    return std::nullopt;
}

void UsageStore::setSaveError(std::optional<QString> error) {
    // A successful write passes no error, which clears an earlier one; repeated equal results send
    // no signal.
    if (m_saveError == error)
        return;
    m_saveError = std::move(error);
    emit saveErrorChanged();
}

void UsageStore::prune() {
    const double now = m_scheduler.now();
    const QTimeZone zone = timeZone();
    // The cutoff day itself is kept: on 2025-06-15 it is 2024-05-11, and keys before that go.
    const QString cutoff = UsageFileFormat::dayKey(dayOf(now, zone).addDays(-keptDays));
    // The two bounds are never later than the oldest stored day and the earliest deletion. If even
    // they are recent enough, no record needs a look. A bound that is too early costs one extra
    // walk, which then sets it right.
    if (m_oldestDayBound >= cutoff && !isLongDeleted(m_earliestDeletionBound, now, zone))
        return;
    QList<QString> expired;
    QList<QString> withOldDays;
    // These starting values stand for no days and no deletions; left as they are, both pass the
    // quick test above on later calls.
    QString oldestDay = afterEveryDayKey;
    double earliestDeletion = std::numeric_limits<double>::infinity();
    // This walk only reads and collects keys. Changing the map here would upset the iterators, and
    // would copy data shared with a pending write even when nothing has expired.
    for (auto record = m_data.snippets.cbegin(); record != m_data.snippets.cend(); ++record) {
        if (record->deletedAt) {
            if (isLongDeleted(*record->deletedAt, now, zone)) {
                expired.append(record.key());
                continue;
            }
            earliestDeletion = std::min(earliestDeletion, *record->deletedAt);
        }
        auto kept = record->days.lowerBound(cutoff);
        // Anything before the first kept key is older than the cutoff.
        if (kept != record->days.cbegin())
            withOldDays.append(record.key());
        if (kept != record->days.cend())
            oldestDay = std::min(oldestDay, kept.key());
    }
    m_oldestDayBound = oldestDay;
    m_earliestDeletionBound = earliestDeletion;
    if (expired.isEmpty() && withOldDays.isEmpty())
        return;
    for (const QString& key : expired)
        m_data.snippets.remove(key);
    for (const QString& key : withOldDays) {
        QMap<QString, qint64>& days = m_data.snippets[key].days;
        days.erase(days.cbegin(), days.lowerBound(cutoff));
    }
    emit dataChanged();
    scheduleSave();
}

// Must be called for each day key added to a record; otherwise prune() could trust a bound that is
// too late and leave the old day in place.
void UsageStore::noteDay(const QString& dayKey) {
    m_oldestDayBound = std::min(m_oldestDayBound, dayKey);
}

// The same duty for each deletion date that is set.
void UsageStore::noteDeletion(double deletedAt) {
    m_earliestDeletionBound = std::min(m_earliestDeletionBound, deletedAt);
}

// Tells whether 365 calendar days have passed in the given zone. Less than 363 days of 86,400 s is
// certainly too short and 367 certainly enough; only the span between needs the calendar.
bool UsageStore::isLongDeleted(double deletedAt, double now, const QTimeZone& zone) const {
    // Calendar days differ from 86,400 s only around clock changes, so most records are decided here.
    constexpr double nominal = deletedRecordLifetimeDays * secondsPerDay;
    if (now < deletedAt + nominal - 2 * secondsPerDay)
        return false;
    if (now >= deletedAt + nominal + 2 * secondsPerDay)
        return true;
    const QDateTime deleted = QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(deletedAt), zone);
    // The length is measured between two local times: if an hour is gained on the way, it is
    // 31,539,600 s instead of 31,536,000.
    const qint64 lifetime =
        deleted.addDays(deletedRecordLifetimeDays).toMSecsSinceEpoch() - deleted.toMSecsSinceEpoch();
    return now >= deletedAt + double(lifetime) / 1000.0;
}

void UsageStore::publishChange() {
    emit dataChanged();
    scheduleSave();
}

void UsageStore::recordUse(const QUuid& id, const QString& name, std::optional<double> moment, bool deleted) {
    const double time = moment.value_or(m_scheduler.now());
    // A new record starts with the name given, no counts and no dates.
    Record& record = m_data.snippets[recordKey(id)];
    // sync() takes its short routes on the belief that the records match the last list. This use
    // is about to break that, so the next sync has to compare every record.
    if (record.name != name || record.deletedAt.has_value() != deleted)
        forgetSyncedSnippets();
    record.name = name;
    if (!deleted)
        record.deletedAt.reset();
    else if (!record.deletedAt) {
        // Only the first use after a deletion sets the date; later ones leave it, so they don't
        // prolong the record's life.
        record.deletedAt = time;
        noteDeletion(time);
    }
    record.lifetimeCount = saturatingAdd(record.lifetimeCount, 1);
    const QString day = dayKey(time);
    noteDay(day);
    qint64& dayCount = record.days[day];
    dayCount = saturatingAdd(dayCount, 1);
    // A given moment may lie before uses already counted, so the later of the two stays.
    record.lastUsedAt = record.lastUsedAt ? std::max(*record.lastUsedAt, time) : time;
    m_data.lifetimeTotal = saturatingAdd(m_data.lifetimeTotal, 1);
    publishChange();
}

// Picks the cheapest comparison that suffices: the same ids in the same order leave only names to
// check, a known earlier list leaves the differences, and without one every record is compared.
void UsageStore::sync(const QList<Snippet>& snippets) {
    if (m_syncedSnippets && Snippet::sameIDsInOrder(*m_syncedSnippets, snippets)) {
        syncRenamed(snippets);
        return;
    }
    if (m_syncedSnippets)
        syncChanged(snippets);
    else
        syncAll(snippets);
    // Replaced only now, because syncChanged() reads the old list and holds pointers into it.
    m_syncedSnippets = snippets;
}

void UsageStore::syncChanged(const QList<Snippet>& snippets) {
    // Every record reflects the last synced list, so only the ids that came, went or took another name since
    // need a look: an import into a large library touches none of the records it leaves alone.
    const QHash<QUuid, const Snippet*> before = firstSnippetsByID(*m_syncedSnippets);
    const QHash<QUuid, const Snippet*> after = firstSnippetsByID(snippets);
    bool changed = false;
    for (auto entry = after.cbegin(); entry != after.cend(); ++entry) {
        const QString name = entry.value()->displayLabel();
        const Snippet* synced = before.value(entry.key());
        if (synced && synced->displayLabel() == name)
            continue;
        // A new record starts with the name, no counts and no dates.
        const qsizetype recordsBefore = m_data.snippets.size();
        // The lookup creates a missing record, so an unchanged map size is what shows that it was
        // already there. A new record must be published even if its name is empty.
        Record& record = m_data.snippets[recordKey(entry.key())];
        if (m_data.snippets.size() == recordsBefore && record.name == name && !record.deletedAt)
            continue;
        record.name = name;
        record.deletedAt.reset();
        changed = true;
    }
    const double now = m_scheduler.now();
    for (auto entry = before.cbegin(); entry != before.cend(); ++entry) {
        if (after.contains(entry.key()))
            continue;
        // A snippet that left the list keeps its counts and only gets a deletion date; if the id
        // returns, the date is cleared above and counting goes on.
        Record* record = m_data.snippets.findToChange(recordKey(entry.key()));
        if (record && !record->deletedAt) {
            record->deletedAt = now;
            noteDeletion(now);
            changed = true;
        }
    }
    if (changed)
        publishChange();
}

void UsageStore::syncRenamed(const QList<Snippet>& snippets) {
    // Since the last sync only labels can have changed: every snippet had its record, with its name.
    QList<std::pair<QString, QString>> renamed;
    for (qsizetype index = 0; index < snippets.size(); ++index) {
        const Snippet& snippet = snippets.at(index);
        // The cheap label comparison comes first, so the search for an earlier twin runs only for
        // changed snippets.
        if (snippet.label == m_syncedSnippets->at(index).label)
            continue;
        // The first of two snippets with one id counts.
        const bool first = std::none_of(snippets.cbegin(), snippets.cbegin() + index,
                                        [&](const Snippet& earlier) { return earlier.id == snippet.id; });
        const QString key = recordKey(snippet.id);
        const Record* record = m_data.snippets.find(key);
        if (first && record != nullptr && record->name != snippet.displayLabel())
            renamed.append({key, snippet.displayLabel()});
    }
    // Waits until the loop is done with the old list, and happens even without a rename, so that
    // the next sync compares with the newest labels.
    m_syncedSnippets = snippets;
    if (renamed.isEmpty())
        return;
    for (const auto& [key, name] : std::as_const(renamed))
        m_data.snippets[key].name = name;
    publishChange();
}

void UsageStore::syncAll(const QList<Snippet>& snippets) {
    QHash<QString, const Snippet*> library;
    library.reserve(snippets.size());
    // The first of two snippets with one id counts.
    for (const Snippet& snippet : snippets) {
        const QString key = recordKey(snippet.id);
        if (!library.contains(key))
            library.insert(key, &snippet);
    }

    // Find the changes first: on an unchanged list the shared maps are never copied.
    QList<std::pair<QString, Record>> changed;
    // Library snippets without a record get one with zero counts; the next loop handles the
    // records that exist.
    for (auto entry = library.cbegin(); entry != library.cend(); ++entry) {
        if (!m_data.snippets.contains(entry.key()))
            changed.append({entry.key(), Record{entry.value()->displayLabel(), 0, {}, {}, {}}});
    }
    const double now = m_scheduler.now();
    for (auto record = m_data.snippets.cbegin(); record != m_data.snippets.cend(); ++record) {
        const Snippet* snippet = library.value(record.key());
        if (snippet && (record->name != snippet->displayLabel() || record->deletedAt)) {
            // A copy keeps the counts and days; only the name and deletion date are brought into
            // line.
            Record live = record.value();
            live.name = snippet->displayLabel();
            live.deletedAt.reset();
            changed.append({record.key(), std::move(live)});
        } else if (!snippet && !record->deletedAt) {
            Record gone = record.value();
            gone.deletedAt = now;
            noteDeletion(now);
            changed.append({record.key(), std::move(gone)});
        }
    }
    if (changed.isEmpty())
        return;
    for (auto& [key, record] : changed)
        m_data.snippets.insert(key, std::move(record));
    publishChange();
}

// Clears one snippet's counts but leaves lifetimeTotal alone, so the total still covers uses that
// were reset. A record without uses returns early and adds no undo step.
void UsageStore::resetCount(const QUuid& id, UndoManager* undoManager) {
    const QString key = recordKey(id);
    const Record* found = m_data.snippets.find(key);
    if (!found || found->lifetimeCount <= 0)
        return;
    if (undoManager) {
        // The record is copied before it is cleared. The manager is held weakly because it may be
        // gone when the step runs.
        undoManager->registerUndo(this, [this, id, saved = *found, manager = QPointer(undoManager)] {
            undoReset(id, saved, manager);
        });
        setLocalizedActionName(*undoManager, QStringLiteral("Reset Count"));
    }
    Record& record = m_data.snippets[key];
    record.lifetimeCount = 0;
    record.days.clear();
    record.lastUsedAt.reset();
    publishChange();
}

void UsageStore::undoReset(const QUuid& id, const Record& saved, QPointer<UndoManager> undoManager) {
    const QString key = recordKey(id);
    // The record may have been pruned since the reset; then there is nothing to restore into.
    if (!m_data.snippets.contains(key))
        return;
    if (undoManager) {
        // Registered while undoing, the opposite action becomes the redo step.
        undoManager->registerUndo(this, [this, id, undoManager] { resetCount(id, undoManager); });
        setLocalizedActionName(*undoManager, QStringLiteral("Reset Count"));
    }
    // Pastes counted since the reset stay counted.
    Record& record = m_data.snippets[key];
    // Adds instead of replacing: 12 saved uses and 3 since the reset give 15.
    record.lifetimeCount = saturatingAdd(record.lifetimeCount, saved.lifetimeCount);
    // The first key is the oldest, so it alone is enough to lower the bound for all restored days.
    if (!saved.days.isEmpty())
        noteDay(saved.days.firstKey());
    for (auto day = saved.days.cbegin(); day != saved.days.cend(); ++day) {
        qint64& count = record.days[day.key()];
        count = saturatingAdd(count, day.value());
    }
    if (saved.lastUsedAt)
        record.lastUsedAt =
            record.lastUsedAt ? std::max(*record.lastUsedAt, *saved.lastUsedAt) : *saved.lastUsedAt;
    publishChange();
}

qint64 UsageStore::usesInLastDays(const Record& record, int days, std::optional<double> moment) const {
    if (days < 1)
        return 0;
    return usesIn(record, dayWindow(days, moment));
}

// Both ends belong to the window and today is one of the days: 7 days on 2025-06-15 run from
// 2025-06-09.
UsageStore::DayWindow UsageStore::dayWindow(int days, std::optional<double> moment) const {
    const QDate today = dayOf(moment.value_or(m_scheduler.now()), timeZone());
    const QDate first = today.addDays(1 - qint64(days));
    // Before year 1 every stored day is inside the window.
    return {first.year() >= 1 ? UsageFileFormat::dayKey(first) : QString(), UsageFileFormat::dayKey(today)};
}

qint64 UsageStore::usesIn(const Record& record, const DayWindow& window) {
    qint64 sum = 0;
    for (auto day = record.days.lowerBound(window.from); day != record.days.cend() && day.key() <= window.to;
         ++day)
        sum = saturatingAdd(sum, day.value());
    return sum;
}

// Sums several windows in one walk, newest day first. All windows must end on the same day, since
// only the first one's end is tested. With windows of 7 and 30 days, a use 10 days ago adds to the
// second sum alone.
QVarLengthArray<qint64, 4> UsageStore::usesInEach(const Record& record, const QList<DayWindow>& windows) {
    QVarLengthArray<qint64, 4> uses(windows.size(), 0);
    if (windows.isEmpty())
        return uses;
    const QString* earliest = &windows.front().from;
    for (const DayWindow& window : windows) {
        if (window.from < *earliest)
            earliest = &window.from;
    }
    // Day keys sort as their dates: the walk stops at the first day before every window.
    for (auto day = record.days.cend(); day != record.days.cbegin();) {
        --day;
        if (day.key() > windows.front().to)
            continue;
        if (day.key() < *earliest)
            break;
        for (qsizetype index = 0; index < windows.size(); ++index) {
            if (day.key() >= windows[index].from)
                uses[index] = saturatingAdd(uses[index], day.value());
        }
    }
    return uses;
}

UsageStore::Totals UsageStore::totalsInLastDays(int days, std::optional<double> moment) const {
    return totalsInLastDays(QList<int>{days}, moment).front();
}

QList<UsageStore::Totals> UsageStore::totalsInLastDays(const QList<int>& periods,
                                                       std::optional<double> moment) const {
    QList<Totals> totals(periods.size());
    QList<DayWindow> windows;
    // Maps each window back to its place in periods, because periods below 1 get no window: {0, 7,
    // 30} gives {1, 2}, and the first total keeps its initial value.
    QList<qsizetype> counted;
    for (qsizetype index = 0; index < periods.size(); ++index) {
        if (periods[index] >= 1) {
            windows.append(dayWindow(periods[index], moment));
            counted.append(index);
        }
    }
    if (windows.isEmpty())
        return totals;
    // Records of deleted snippets count as well, until they are pruned.
    for (const Record& record : m_data.snippets) {
        const QVarLengthArray<qint64, 4> uses = usesInEach(record, windows);
        for (qsizetype index = 0; index < uses.size(); ++index) {
            Totals& period = totals[counted[index]];
            period.pastes = saturatingAdd(period.pastes, uses[index]);
            // A snippet counts once per period, however often it was used in it.
            if (uses[index] > 0)
                ++period.snippets;
        }
    }
    return totals;
}

std::optional<QString> UsageStore::lastUsedText(const Record& record, std::optional<double> moment) const {
    // The zone is fetched once, so today and the last use are judged in the same one.
    const QTimeZone zone = timeZone();
    return LastUsedText(zone, dayOf(moment.value_or(m_scheduler.now()), zone)).of(record);
}

QString UsageStore::usageSummary(const QUuid& id, std::optional<double> moment) const {
    const Record* found = m_data.snippets.find(recordKey(id));
    if (!found || found->lifetimeCount < 1)
        return QStringLiteral("Not used yet");
    const qint64 count = found->lifetimeCount;
    QString summary = QStringLiteral("Used ") + formatCount(count) +
                      (count == 1 ? QStringLiteral(" time") : QStringLiteral(" times"));
    if (std::optional<QString> lastUsed = lastUsedText(*found, moment))
        summary += QStringLiteral(" · last used ") + *lastUsed;
    return summary;
}

QString UsageStore::totalsText(qint64 pastes, qint64 snippets) {
    return formatCount(pastes) + (pastes == 1 ? QStringLiteral(" paste") : QStringLiteral(" pastes")) +
           QStringLiteral(" · ") + formatCount(snippets) +
           (snippets == 1 ? QStringLiteral(" snippet") : QStringLiteral(" snippets"));
}

QString UsageStore::formatCount(qint64 count) {
    return formatCount(count, QLocale());
}

// The locale decides the digit grouping: 1234 reads "1,234" in US English.
QString UsageStore::formatCount(qint64 count, const QLocale& locale) {
    return locale.toString(count);
}
