/*
 * Runs queued paste requests one after another as a chain of scheduled steps. drain() takes the
 * next request and either only copies it or snapshots the clipboard, writes the text and schedules
 * preparePost() and postKeystroke(); finishAfterDelay() then restores and drains again. Every way
 * out of a request has to clear m_inFlight and call drain(), or the queue stalls, except when
 * cancel() empties it. m_restore holds the one restore still owed, and raising m_generation makes
 * steps already scheduled do nothing.
 */
#include "pasting/PasteService.h"

#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "library/UsageStore.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// What readKind() decides for one type in one pass: a failed required read fails the whole
// snapshot, a failed optional one usually just leaves that type out.
enum class ReadKind { notInThisPass, required, optional };

// Pass 0 reads everything but the bulky forms of an image that also comes compressed. Those follow in
// pass 1, required, when the compressed form held nothing, or else last, in pass 2, as a bonus.
ReadKind readKind(int pass, const QString& type, bool hasPreferredType,
                  const QHash<QString, QByteArray>& captured) {
    // For an item with PNG, TIFF and text, pass 0 reads PNG and text. If the PNG has bytes, TIFF
    // waits for pass 2 as optional; if it came back empty, TIFF is required in pass 1. An item
    // without a compressed type has its TIFF required in pass 0.
    if (!hasPreferredType || !PasteService::bulkyImageTypes.contains(type))
        return pass == 0 ? ReadKind::required : ReadKind::notInThisPass;
    const bool compressedSaved =
        std::any_of(PasteService::preferredImageTypes.begin(), PasteService::preferredImageTypes.end(),
                    [&](const QString& preferred) { return !captured.value(preferred).isEmpty(); });
    if (compressedSaved)
        return pass == 2 ? ReadKind::optional : ReadKind::notInThisPass;
    return pass == 1 ? ReadKind::required : ReadKind::notInThisPass;
}

// Tells whether the item has a source marker whose data, read as UTF-8, is exactly `identifier`.
bool carriesSource(const Pasteboard::Item& item, const QString& identifier) {
    return std::any_of(item.begin(), item.end(), [&](const Pasteboard::Entry& entry) {
        return entry.type == Pasteboard::sourceMarkerType && QString::fromUtf8(entry.data) == identifier;
    });
}

} // namespace

QString PasteService::message(SnapshotFailure failure) {
    switch (failure) {
    case SnapshotFailure::incomplete:
        return QStringLiteral(
            "Couldn't paste — your clipboard has data Keyquill can't safely save. Nothing was "
            "pasted; your clipboard is unchanged.");
    case SnapshotFailure::tooLarge:
        return QStringLiteral("Couldn't paste — your clipboard is too large to save. Nothing was pasted; "
                              "your clipboard is unchanged.");
    case SnapshotFailure::tooSlow:
        return QStringLiteral(
            "Couldn't paste — your clipboard took too long to read. Nothing was pasted; your "
            "clipboard is unchanged.");
    case SnapshotFailure::changing:
        return QStringLiteral(
            "Couldn't paste — your clipboard kept changing. Nothing was pasted; try again.");
    }
    // Reached only for a value outside the enumerators, as each case above returns.
    return {};
}

PasteService::PasteService(Pasteboard& pasteboard, Scheduler& scheduler, StatusCenter& statusCenter,
                           Environment& environment)
    : m_pasteboard(pasteboard), m_scheduler(scheduler), m_environment(&environment),
      m_statusCenter(statusCenter) {}

// The scheduled steps capture `this`, so neither may outlive the object. A restore still owed is
// not run here; cancel() does that.
PasteService::~PasteService() {
    m_step.cancel();
    m_preparation.cancel();
}

// The returned function holds references, so both stores must outlive it. The library is searched
// at each use, not when the recorder is made, so a renamed snippet counts under its new label.
PasteService::RecordUsage PasteService::usageRecorder(const SnippetStore& library, UsageStore& usage) {
    return [&library, &usage](const QUuid& id, const QString& name) {
        const QList<Snippet>& snippets = library.snippets();
        const auto snippet = std::find_if(snippets.begin(), snippets.end(),
                                          [&](const Snippet& candidate) { return candidate.id == id; });
        const bool found = snippet != snippets.end();
        usage.recordUse(id, found ? snippet->displayLabel() : name, std::nullopt, !found);
    };
}

void PasteService::paste(const QString& text, std::function<void()> onPosted) {
    // The request in flight has already left m_pending, so with one running two more can wait and
    // the next is refused with a beep; its `onPosted` is never run.
    if (qsizetype(m_pending.size()) >= maximumWaiting) {
        m_environment->beep();
        return;
    }
    m_pending.push_back({text, m_environment->uptime(), std::move(onPosted)});
    drain();
}

void PasteService::pasteSnippet(const QUuid& id, const SnippetStore& store) {
    const QList<Snippet>& snippets = store.snippets();
    const auto snippet = std::find_if(snippets.begin(), snippets.end(),
                                      [&](const Snippet& candidate) { return candidate.id == id; });
    if (snippet == snippets.end())
        return;
    // Captured now: the snippet may be renamed or deleted before the keystroke.
    const QString name = snippet->displayLabel();
    paste(snippet->text, [this, id, name] { m_environment->recordUsage(id, name); });
}

void PasteService::cancel(bool dropPending) {
    // Scheduled steps compare their generation with this one, so raising it first disarms the
    // keystroke and the delayed finish before the restore below runs.
    ++m_generation;
    if (dropPending)
        m_pending.clear();
    // The exchange empties m_restore before the call, so the restore cannot run twice. m_inFlight
    // is still set meanwhile, so a paste() made from within would only be queued.
    if (std::function<void()> restore = std::exchange(m_restore, {}))
        restore();
    m_inFlight = false;
    if (!dropPending)
        drain();
}

// Starts the next request unless one is running. Both paste() and the end of a request call it, so
// it has to cope with a busy service and with an empty queue.
void PasteService::drain() {
    if (m_inFlight)
        return;
    // Age is judged only here, when a request could start: one queued at 10.0 and reached at 11.2
    // is dropped with a beep, one reached at 10.8 still runs. The oldest is in front, so the loop
    // can stop at the first fresh one.
    while (!m_pending.empty() && m_environment->uptime() - m_pending.front().enqueued > staleAfter) {
        m_pending.pop_front();
        m_environment->beep();
    }
    if (m_pending.empty())
        return;
    m_inFlight = true;
    Request request = std::move(m_pending.front());
    m_pending.pop_front();
    // Preferences are read once per request, so a change made while it runs applies from the next
    // one.
    const PreferenceValues values = m_environment->preferences();
    const double delay =
        restoreDelayOverride.value_or(PreferenceValues::normalizedRestoreDelay(values.restoreDelay));
    if (!m_environment->canPostEvents())
        copyOnly(request, delay);
    else
        startPaste(std::move(request), values, delay);
}

void PasteService::copyOnly(const Request& request, double delay) {
    const Pasteboard::Item markers{{Pasteboard::sourceMarkerType, Pasteboard::sourceIdentifier().toUtf8()},
                                   {Pasteboard::autoGeneratedMarkerType, {}}};
    if (!m_pasteboard.writeText(request.text, markers, true)) {
        refuse(clipboardWriteFailureMessage);
        return;
    }
    m_environment->notifyCopyOnly(request.text);
    m_statusCenter.setPasteError(std::nullopt);
    // The next request waits as long as a paste would have taken.
    const quint64 generation = ++m_generation;
    // No restore is set on this path, so the finish only frees the queue. With a delay of 0.5 s
    // the next request starts after 0.55 s.
    schedule(delay + postDelay, [this, generation] { finishAfterDelay(generation); });
}

void PasteService::startPaste(Request request, const PreferenceValues& values, double delay) {
    m_statusCenter.setCopyOnlyMessage(std::nullopt);
    // Both snapshots below count from this moment: if the first took 0.6 s, a second one has 0.4 s
    // of the first second left.
    const double startTime = m_environment->uptime();
    // A change heard of while the snapshot is read makes it read again. One not heard of by the write makes
    // the write fail rather than take the clipboard over it, which the check before the keystroke finds.
    const qint64 before = m_pasteboard.changeCountHeard();
    SavedClipboard saved;
    if (values.restoreClipboard) {
        SnapshotResult result = snapshot(startTime);
        if (m_pasteboard.changeCountHeard() != before) {
            const qint64 retaken = m_pasteboard.changeCountHeard();
            result = snapshot(startTime);
            // A change during the second reading as well ends the attempt; there is no third try.
            if (m_pasteboard.changeCountHeard() != retaken)
                result = {{}, SnapshotFailure::changing};
        }
        // The clipboard has not been written yet, so there is nothing to undo and no step to
        // disarm.
        if (result.failure) {
            m_statusCenter.setPasteError(message(*result.failure));
            m_environment->notifyPasteFailure(result.failure);
            m_environment->beep();
            m_inFlight = false;
            drain();
            return;
        }
        saved = std::move(result.saved);
    }
    if (!m_pasteboard.startWritingText(request.text, snippetMarkers(), true)) {
        // Typing now would paste whatever the clipboard still holds.
        refuse(clipboardWriteFailureMessage);
        return;
    }
    // A change heard of only later, even one made just before our write, counts as someone else's copy.
    const qint64 ours = m_pasteboard.changeCountHeard();
    // Shared because the restore is built before the keystroke's outcome is known; postKeystroke()
    // sets it, and restoreClipboard() reads it later.
    auto postFailed = std::make_shared<bool>(false);
    if (values.restoreClipboard) {
        m_restore = [this, ours, saved = std::move(saved), text = request.text, postFailed] {
            restoreClipboard(ours, saved, text, postFailed);
        };
    }
    const quint64 generation = ++m_generation;
    // Runs 0.045 s after the write, 0.005 s before the keystroke. Both steps carry the same
    // generation, so one increment stops both.
    m_preparation =
        m_scheduler.after(postDelay - postPreparationLead, [this, generation] { preparePost(generation); });
    schedule(postDelay, [this, generation, ours, postFailed, onPosted = std::move(request.onPosted),
                         playSound = values.playSound,
                         delay] { postKeystroke(generation, ours, postFailed, onPosted, playSound, delay); });
}

void PasteService::preparePost(quint64 generation) {
    if (generation != m_generation)
        return;
    m_environment->preparePostKeystroke();
    // The answers are dropped here and called for their effect alone; postKeystroke() asks again
    // and acts on the result.
    m_pasteboard.startedWriteTook();
    // Hears every change up to now; the keystroke then needs to wait for nothing.
    m_pasteboard.changeCount();
}

void PasteService::postKeystroke(quint64 generation, qint64 ours, const std::shared_ptr<bool>& postFailed,
                                 const std::function<void()>& onPosted, bool playSound, double delay) {
    if (generation != m_generation)
        return;
    // The order of the checks matters: a foreign change ends the request through finishNow(),
    // where the restore makes its own comparison, while a write that did not take must not lead to
    // a restore at all.
    if (m_pasteboard.changeCountHeard() != ours) {
        // Someone copied in the meantime; typing now would paste their content.
        m_environment->beep();
        ++m_generation;
        finishNow();
        return;
    }
    if (!m_pasteboard.startedWriteTook()) {
        // Typing now would paste whatever the clipboard still holds, which is not ours to put back.
        m_restore = {};
        // refuse() does not touch m_restore, so it had to be emptied above; left in place, a later
        // cancel() would run it.
        ++m_generation;
        refuse(clipboardWriteFailureMessage);
        return;
    }
    if (!m_environment->postKeystroke()) {
        *postFailed = true;
        m_statusCenter.setPasteError(keystrokeFailureMessage);
        m_environment->beep();
        ++m_generation;
        finishNow();
        return;
    }
    // Reached only after the keystroke was typed, so a request that failed earlier is not counted
    // as a use.
    if (onPosted)
        onPosted();
    m_statusCenter.setPasteError(std::nullopt);
    if (playSound)
        m_environment->playPasteSound();
    // The snippet stays on the clipboard for `delay` seconds, because the application reads it in
    // its own time after the keystroke; restoring at once could paste the old contents.
    schedule(delay, [this, generation] { finishAfterDelay(generation); });
}

// Restores before freeing the queue: drain() may start the next request straight away, and its
// snapshot has to see the restored clipboard, not this snippet.
void PasteService::finishNow() {
    if (std::function<void()> restore = std::exchange(m_restore, {}))
        restore();
    m_inFlight = false;
    drain();
}

void PasteService::finishAfterDelay(quint64 generation) {
    if (generation != m_generation)
        return;
    // Spends the generation, so no other step carrying it can act once the request is over.
    ++m_generation;
    finishNow();
}

// Ends a request whose text did not reach the clipboard. It runs no restore, so callers must leave
// none behind in m_restore.
void PasteService::refuse(const QString& text) {
    m_statusCenter.setPasteError(text);
    m_environment->beep();
    m_inFlight = false;
    drain();
}

Pasteboard::Item PasteService::snippetMarkers() {
    return {{Pasteboard::transientMarkerType, {}},
            {Pasteboard::sourceMarkerType, Pasteboard::sourceIdentifier().toUtf8()}};
}

bool PasteService::writeSnippet(const QString& text) {
    return m_pasteboard.writeText(text, snippetMarkers(), true);
}

void PasteService::schedule(double seconds, std::function<void()> step) {
    m_step = m_scheduler.after(seconds, std::move(step));
}

// Reads in three passes over all items, so that every item's required data comes before any
// optional form uses up time or size.
PasteService::SnapshotResult PasteService::snapshot(double startTime) {
    const auto elapsed = [&] { return m_environment->uptime() - startTime; };
    // A repeated snapshot may begin with the time already spent; the lower bound keeps the limit
    // from going negative.
    const Pasteboard::TypesRead listed =
        m_pasteboard.readTypes(std::max(0.0, readTimeLimit - elapsed()), sizeBudget);
    if (listed.status == Pasteboard::ReadStatus::timedOut)
        return {{}, SnapshotFailure::tooSlow};
    if (listed.status != Pasteboard::ReadStatus::ok)
        return {{}, SnapshotFailure::incomplete};

    // Working state of one clipboard item; `captured` grows from pass to pass, and readKind()
    // consults it to place the bulky types.
    struct ItemState {
        QStringList types;
        bool hasPreferredType = false;
        QHash<QString, QByteArray> captured;
    };
    std::vector<ItemState> items;
    items.reserve(listed.items.size());
    for (const QStringList& types : listed.items) {
        const bool hasPreferredType = std::any_of(types.begin(), types.end(), [](const QString& type) {
            return preferredImageTypes.contains(type);
        });
        items.push_back({types, hasPreferredType, {}});
    }

    qint64 total = 0;
    // Set when an optional read was given up for time: the whole snapshot may then run to the hard limit.
    bool lenient = false;
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t index = 0; index < items.size(); ++index) {
            ItemState& item = items[index];
            // An item that lists no types could not be put back, so it fails the snapshot. An
            // empty item list is fine and yields an empty result.
            if (item.types.isEmpty())
                return {{}, SnapshotFailure::incomplete};
            QStringList required;
            QStringList optional;
            for (const QString& type : item.types) {
                const ReadKind kind = readKind(pass, type, item.hasPreferredType, item.captured);
                if (kind == ReadKind::required)
                    required.append(type);
                else if (kind == ReadKind::optional)
                    optional.append(type);
            }
            if (!required.isEmpty()) {
                const double started = elapsed();
                if (started > readTimeLimit)
                    return {{}, SnapshotFailure::tooSlow};
                // All asked for at once, so the slowest one sets the time. Data arriving after the first
                // second would be dropped anyway, so the reads stop there.
                const QList<Pasteboard::DataRead> reads = m_pasteboard.readDataTogether(
                    qsizetype(index), required, readTimeLimit - started, sizeBudget - total);
                const double ended = elapsed();
                if (ended > absoluteTimeLimit)
                    return {{}, SnapshotFailure::tooSlow};
                // Results are matched to types by position. Statuses are examined before the
                // one-second check below, so a read ending at 1.2 s with too much data reports
                // tooLarge; past two seconds it is tooSlow whatever the status.
                for (qsizetype read = 0; read < required.size(); ++read) {
                    switch (reads[read].status) {
                    case Pasteboard::ReadStatus::timedOut:
                        return {{}, SnapshotFailure::tooSlow};
                    case Pasteboard::ReadStatus::noData:
                        return {{}, SnapshotFailure::incomplete};
                    case Pasteboard::ReadStatus::tooLarge:
                        return {{}, SnapshotFailure::tooLarge};
                    case Pasteboard::ReadStatus::ok:
                        total += reads[read].data.size();
                        item.captured.insert(required[read], reads[read].data);
                        break;
                    }
                }
                if (ended > readTimeLimit)
                    return {{}, SnapshotFailure::tooSlow};
            }
            // The bonus forms one at a time: each keeps what is left of the budgets after the ones before.
            for (const QString& type : optional) {
                const double started = elapsed();
                if (started > readTimeLimit) {
                    lenient = true;
                    continue;
                }
                const Pasteboard::DataRead read = m_pasteboard.readData(
                    qsizetype(index), type, readTimeLimit - started, sizeBudget - total);
                const double ended = elapsed();
                if (ended > absoluteTimeLimit)
                    return {{}, SnapshotFailure::tooSlow};
                // An optional read starting at 0.9 s and ending at 1.1 s is discarded even if it
                // succeeded, and the snapshot goes on without that type.
                if (ended > readTimeLimit || read.status == Pasteboard::ReadStatus::timedOut) {
                    lenient = true;
                    continue;
                }
                // No data or too much of it only skips this form; unlike a late read, it does not
                // extend the time allowed.
                if (read.status != Pasteboard::ReadStatus::ok)
                    continue;
                total += read.data.size();
                item.captured.insert(type, read.data);
            }
        }
    }
    // Without this allowance, giving up an optional read at 1.1 s would still fail a snapshot
    // whose required data were all read in time.
    if (elapsed() > (lenient ? absoluteTimeLimit : readTimeLimit))
        return {{}, SnapshotFailure::tooSlow};

    SavedClipboard saved;
    saved.reserve(qsizetype(items.size()));
    for (const ItemState& item : items) {
        Pasteboard::Item entries;
        // Walking the listed types rather than the hash keeps the item's own order, and leaves out
        // optional forms that were given up.
        for (const QString& type : item.types) {
            const auto captured = item.captured.constFind(type);
            if (captured != item.captured.constEnd())
                entries.append({type, *captured});
        }
        saved.append(entries);
    }
    return {saved, std::nullopt};
}

void PasteService::restoreClipboard(qint64 ours, const SavedClipboard& saved, const QString& text,
                                    const std::shared_ptr<bool>& postFailed) {
    // Whatever someone else copied after the snippet stays.
    if (m_pasteboard.changeCount() != ours)
        return;
    // The restore exists only after a successful snapshot, so empty means the clipboard held
    // nothing before the paste, and clearing it brings that state back.
    if (saved.isEmpty()) {
        m_pasteboard.clearContents();
        return;
    }
    const QString identifier = Pasteboard::sourceIdentifier();
    // The markers were saved along with the other types, so contents that Keyquill itself had put
    // there are recognised and written back as its own.
    const bool ownContents = std::any_of(saved.begin(), saved.end(), [&](const Pasteboard::Item& item) {
        return carriesSource(item, identifier) || carriesSource(item, Pasteboard::fallbackSourceIdentifier);
    });
    if (m_pasteboard.writeItems(saved, ownContents))
        return;
    // Puts the snippet on the clipboard again after the failed write, in keeping with what the
    // restore failure message tells the user.
    writeSnippet(text);
    // The failed keystroke has already been reported with a beep, and the message below would
    // wrongly say the text was pasted.
    if (*postFailed)
        return;
    m_statusCenter.setPasteError(restoreFailureMessage);
    m_environment->notifyPasteFailure(std::nullopt);
    m_environment->beep();
}
