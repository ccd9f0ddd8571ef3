#pragma once

#include "platform/Pasteboard.h"
#include "platform/x11/X11ClipboardOwner.h"
#include "platform/x11/X11ClipboardReader.h"

#include <QHash>
#include <QList>
#include <optional>

// The X11 CLIPBOARD selection as a Pasteboard. It reads through its own connection (never through X when the
// clipboard belongs to this process), writes by owning the selection, and counts owner changes seen through
// XFixes plus its own writes, each of which raises the count exactly once.
class X11Pasteboard : public Pasteboard {
public:
    // An empty name means $DISPLAY. Without a display the clipboard stays empty and writes fail.
    explicit X11Pasteboard(const QByteArray& displayName = {});

    bool isAvailable() const { return m_reader.isOpen() && m_owner.isOpen(); }
    // What the clipboard holds while this process owns it, through this pasteboard or through Qt's own
    // clipboard; nothing while another program or nobody owns it. Asks the server who the owner is, never
    // the owner for its data.
    std::optional<Item> heldContents();

    qint64 changeCount() override;
    qint64 changeCountHeard() override;
    // Asks for the types, along with the data of the small types the same owner offered last time.
    TypesRead readTypes(double timeoutSeconds, qint64 maxBytes) override;
    DataRead readData(qsizetype item, const QString& type, double timeoutSeconds, qint64 maxBytes) override;
    // Asks the owner for every type at once.
    QList<DataRead> readDataTogether(qsizetype item, const QStringList& types, double timeoutSeconds,
                                     qint64 maxBytes) override;
    void clearContents() override;
    bool writeItems(const QList<Item>& items, bool currentHostOnly) override;
    // Claims the clipboard at the time of the latest change heard: a change not heard of yet is later, and
    // the claim fails rather than take the clipboard over it.
    bool startWrite(const QList<Item>& items, bool currentHostOnly) override;
    bool startedWriteTook() override;

private:
    void noteOwnerChange(unsigned long owner, unsigned long selectionTime, bool setByClient);
    // What the clipboard holds when this process owns it, so that it is never asked for through X.
    std::optional<Item> contentsHeldHere(unsigned long owner);
    // The clipboard's owner as the last report of a change or the server named it, asked of the server only
    // when a change has been counted since: every round trip here delays the paste. A change not heard of
    // yet shows in the change count afterwards.
    unsigned long currentOwner();

    // Remembers the small types just read from the owner, for the next snapshot's guess.
    void noteRead(unsigned long owner, const QStringList& types, const QList<DataRead>& reads);
    // Takes the answer to a started write's claim, once.
    void settleClaim();

    X11ClipboardReader m_reader;
    X11ClipboardOwner m_owner;
    qint64 m_changeCount = 0;
    struct KnownOwner {
        unsigned long window = 0;
        // The change count when the server named it.
        qint64 changeCount = 0;
    };
    std::optional<KnownOwner> m_knownOwner;
    // Times of our own releases whose owner-change reports have not arrived yet.
    QList<unsigned long> m_pendingReleases;
    // Our own claims whose owner-change reports have not arrived yet.
    int m_unheardClaims = 0;
    // A started write whose claim has not been checked yet, and how the last one ended.
    bool m_claimUnsettled = false;
    bool m_startedWriteTook = false;
    // The small types last read from an owner: a program offers the same ones again with its next copy, so
    // they are asked for along with the targets.
    struct OwnerTypes {
        unsigned long owner = 0;
        QStringList types;
    };
    std::optional<OwnerTypes> m_lastTypesRead;
    // Data that came with the targets, for the reads that follow while the clipboard stays as it was.
    struct Prefetched {
        unsigned long owner = 0;
        qint64 changeCount = 0;
        // The budget they were read within.
        qint64 maxBytes = 0;
        QHash<QString, DataRead> reads;
    };
    std::optional<Prefetched> m_prefetched;
};
