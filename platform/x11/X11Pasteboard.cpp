#include "platform/x11/X11Pasteboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Only types this small are guessed: a large one asked for in vain would be converted for nothing.
constexpr qint64 guessedTypeLimit = 64 * 1024;

qint64 milliseconds(double seconds) {
    return std::max<qint64>(0, std::llround(std::ceil(seconds * 1000.0)));
}

// Qt keeps its own clipboard's data in process; this is what it offers other programs under the types we use.
std::optional<Pasteboard::Item> qtClipboardContents() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->ownsClipboard())
        return std::nullopt;
    Pasteboard::Item item;
    const QMimeData* mimeData = clipboard->mimeData();
    if (mimeData == nullptr)
        return item;
    for (const QString& format : mimeData->formats()) {
        if (format == QLatin1String("text/plain")) {
            const QByteArray text = mimeData->text().toUtf8();
            item.append({Pasteboard::plainTextType, text});
            item.append({Pasteboard::utf8StringType, text});
        } else if (format == QLatin1String("application/x-qt-image")) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            qvariant_cast<QImage>(mimeData->imageData()).save(&buffer, "PNG");
            item.append({Pasteboard::pngType, png});
        } else {
            item.append({format, mimeData->data(format)});
        }
    }
    return item;
}

// X11 offers one set of targets; the first item that has a type provides it.
Pasteboard::Item offeredTargets(const QList<Pasteboard::Item>& items) {
    Pasteboard::Item targets;
    for (const Pasteboard::Item& item : items) {
        for (const Pasteboard::Entry& entry : item) {
            const bool taken =
                std::any_of(targets.begin(), targets.end(),
                            [&](const Pasteboard::Entry& existing) { return existing.type == entry.type; });
            if (!taken)
                targets.append(entry);
        }
    }
    return targets;
}

} // namespace

X11Pasteboard::X11Pasteboard(const QByteArray& displayName) : m_reader(displayName), m_owner(displayName) {
    m_reader.onOwnerChange = [this](unsigned long owner, unsigned long selectionTime, bool setByClient) {
        noteOwnerChange(owner, selectionTime, setByClient);
    };
}

void X11Pasteboard::noteOwnerChange(unsigned long owner, unsigned long selectionTime, bool setByClient) {
    // Our own claims and releases were counted when we made them.
    if (owner != 0 && owner == m_owner.window())
        m_unheardClaims = std::max(0, m_unheardClaims - 1);
    else if (!(owner == 0 && setByClient && m_pendingReleases.removeOne(selectionTime)))
        ++m_changeCount;
    // Reports come in the server's order, so the last one names the owner, unless one of our own changes,
    // made on another connection, is yet to be reported: a report heard before it may be of a later change
    // or an earlier one.
    if (m_unheardClaims == 0 && m_pendingReleases.isEmpty())
        m_knownOwner = KnownOwner{owner, m_changeCount};
}

qint64 X11Pasteboard::changeCount() {
    if (isAvailable())
        m_reader.catchUp();
    return m_changeCount;
}

qint64 X11Pasteboard::changeCountHeard() {
    if (isAvailable())
        m_reader.catchUpWithoutWaiting();
    return m_changeCount;
}

std::optional<Pasteboard::Item> X11Pasteboard::contentsHeldHere(unsigned long owner) {
    if (owner == m_owner.window()) {
        // When the serving thread has already let go, reading through X is safe: it is no longer ours.
        if (std::optional<Item> ours = m_owner.contents())
            return ours;
    }
    return qtClipboardContents();
}

unsigned long X11Pasteboard::currentOwner() {
    settleClaim();
    m_reader.catchUpWithoutWaiting();
    // Qt's own clipboard is never read through X: whether Qt still owns it only the server tells for sure.
    const bool qtMayOwn = QGuiApplication::platformName() == QLatin1String("xcb") &&
                          QGuiApplication::clipboard()->ownsClipboard();
    if (m_knownOwner && m_knownOwner->changeCount == m_changeCount && !qtMayOwn)
        return m_knownOwner->window;
    const unsigned long owner = m_reader.owner();
    m_knownOwner = KnownOwner{owner, m_changeCount};
    return owner;
}

std::optional<Pasteboard::Item> X11Pasteboard::heldContents() {
    if (!isAvailable())
        return std::nullopt;
    return contentsHeldHere(m_reader.owner());
}

Pasteboard::TypesRead X11Pasteboard::readTypes(double timeoutSeconds, qint64 maxBytes) {
    if (!isAvailable())
        return {};
    const QDeadlineTimer deadline(milliseconds(timeoutSeconds));
    const unsigned long owner = currentOwner();
    if (std::optional<Item> held = contentsHeldHere(owner)) {
        QStringList types;
        for (const Entry& entry : *held)
            types.append(entry.type);
        return {ReadStatus::ok, {types}};
    }
    if (owner == 0)
        return {};
    // A program offers the same types again with its next copy: asking for them along with the targets
    // saves a round trip to it. Reading them counts as the reads that follow would.
    const QStringList guessed = m_lastTypesRead && m_lastTypesRead->owner == owner && maxBytes > 0
                                    ? m_lastTypesRead->types
                                    : QStringList();
    m_lastTypesRead = OwnerTypes{owner, {}};
    m_prefetched = Prefetched{owner, m_changeCount, maxBytes, {}};
    X11ClipboardReader::TargetsAndData read = m_reader.readTargetsWith(guessed, deadline, maxBytes);
    const QStringList offered = read.targets.items.isEmpty() ? QStringList() : read.targets.items.front();
    for (qsizetype index = 0; index < guessed.size(); ++index) {
        DataRead& guess = read.data[size_t(index)];
        const bool settled = guess.status == ReadStatus::ok || guess.status == ReadStatus::tooLarge;
        if (settled && offered.contains(guessed[index]))
            m_prefetched->reads.insert(guessed[index], std::move(guess));
    }
    return read.targets;
}

Pasteboard::DataRead X11Pasteboard::readData(qsizetype item, const QString& type, double timeoutSeconds,
                                             qint64 maxBytes) {
    return readDataTogether(item, {type}, timeoutSeconds, maxBytes).front();
}

QList<Pasteboard::DataRead> X11Pasteboard::readDataTogether(qsizetype item, const QStringList& types,
                                                            double timeoutSeconds, qint64 maxBytes) {
    if (!isAvailable() || item != 0)
        return QList<DataRead>(types.size(), {ReadStatus::noData, {}});
    const QDeadlineTimer deadline(milliseconds(timeoutSeconds));
    const unsigned long owner = currentOwner();
    if (std::optional<Item> held = contentsHeldHere(owner)) {
        QList<DataRead> reads;
        qint64 total = 0;
        for (const QString& type : types) {
            const auto found = std::find_if(held->begin(), held->end(),
                                            [&](const Entry& entry) { return entry.type == type; });
            if (found == held->end()) {
                reads.append({ReadStatus::noData, {}});
            } else if (total + found->data.size() > maxBytes) {
                reads.append({ReadStatus::tooLarge, {}});
            } else {
                total += found->data.size();
                reads.append({ReadStatus::ok, found->data});
            }
        }
        return reads;
    }
    const bool prefetchedHolds =
        m_prefetched && m_prefetched->owner == owner && m_prefetched->changeCount == m_changeCount;
    if (!prefetchedHolds)
        m_prefetched.reset();
    QList<DataRead> reads(types.size(), {ReadStatus::noData, {}});
    QStringList missing;
    std::vector<qsizetype> missingAt;
    qint64 total = 0;
    for (qsizetype index = 0; index < types.size(); ++index) {
        const DataRead* guess = nullptr;
        if (prefetchedHolds) {
            const auto found = m_prefetched->reads.constFind(types[index]);
            if (found != m_prefetched->reads.constEnd())
                guess = &*found;
        }
        if (guess != nullptr && guess->status == ReadStatus::ok && total + guess->data.size() <= maxBytes) {
            total += guess->data.size();
            reads[index] = *guess;
        } else if (guess != nullptr &&
                   (guess->status == ReadStatus::ok || maxBytes <= m_prefetched->maxBytes)) {
            reads[index] = {ReadStatus::tooLarge, {}};
        } else {
            missing.append(types[index]);
            missingAt.push_back(index);
        }
    }
    const std::vector<DataRead> fetched = m_reader.readAll(missing, deadline, maxBytes - total);
    for (size_t index = 0; index < missingAt.size() && index < fetched.size(); ++index)
        reads[missingAt[index]] = fetched[index];
    noteRead(owner, types, reads);
    return reads;
}

void X11Pasteboard::clearContents() {
    if (!isAvailable())
        return;
    settleClaim();
    m_prefetched.reset();
    const unsigned long time = m_reader.serverTime();
    m_pendingReleases.append(time);
    m_owner.release(time);
    ++m_changeCount;
}

bool X11Pasteboard::writeItems(const QList<Item>& items, bool) {
    if (!isAvailable())
        return false;
    settleClaim();
    m_prefetched.reset();
    const Item targets = offeredTargets(items);
    // The server's own time is asked for only when the claim at a time already known does not stand: another
    // client claimed later, and the claim is made as it always was, over theirs.
    const unsigned long knownTime = m_reader.claimTime();
    if (!m_owner.own(targets, knownTime)) {
        const unsigned long serverTime = m_reader.serverTime();
        if (serverTime == knownTime || !m_owner.own(targets, serverTime))
            return false;
    }
    ++m_unheardClaims;
    ++m_changeCount;
    return true;
}

bool X11Pasteboard::startWrite(const QList<Item>& items, bool) {
    if (!isAvailable())
        return false;
    settleClaim();
    m_prefetched.reset();
    m_owner.claim(offeredTargets(items), m_reader.claimTime());
    m_claimUnsettled = true;
    ++m_unheardClaims;
    ++m_changeCount;
    return true;
}

bool X11Pasteboard::startedWriteTook() {
    settleClaim();
    return m_startedWriteTook;
}

void X11Pasteboard::settleClaim() {
    if (!std::exchange(m_claimUnsettled, false))
        return;
    m_startedWriteTook = m_owner.claimTook();
    // A claim that did not stand is never reported.
    if (!m_startedWriteTook)
        m_unheardClaims = std::max(0, m_unheardClaims - 1);
}

void X11Pasteboard::noteRead(unsigned long owner, const QStringList& types, const QList<DataRead>& reads) {
    if (!m_lastTypesRead || m_lastTypesRead->owner != owner)
        m_lastTypesRead = OwnerTypes{owner, {}};
    for (qsizetype index = 0; index < types.size(); ++index) {
        const DataRead& read = reads[index];
        if (read.status == ReadStatus::ok && read.data.size() <= guessedTypeLimit &&
            !m_lastTypesRead->types.contains(types[index]))
            m_lastTypesRead->types.append(types[index]);
    }
}
