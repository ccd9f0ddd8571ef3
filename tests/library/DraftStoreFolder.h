/*
 * Sets up draft store tests on real files in a temporary folder. A test writes its fixture files,
 * calls open() to load them into a store, edits and saves, then reads the bytes back or looks at
 * the last reported error. The store works through the folder's file operations and status center,
 * so a test can arm a failure there before or after opening.
 */
#pragma once

#include "library/DraftStore.h"
#include "tests/library/StoreTestFolder.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>

// A temporary folder for "drafts.json" and its siblings, with a store opened on it that counts its changes.
class DraftStoreFolder {
public:
    // The store keys its maps by upper-case text without braces, so these constants compare
    // directly with its data. QUuid::toString() would give lower case in braces by default.
    static inline const QString idA = QStringLiteral("AAAAAAAA-1111-4111-8111-111111111111");
    static inline const QString idB = QStringLiteral("BBBBBBBB-2222-4222-8222-222222222222");
    static inline const QString idC = QStringLiteral("CCCCCCCC-3333-4333-8333-333333333333");

    static QUuid uuid(const QString& text) { return QUuid::fromString(text); }

    // Writes $A, $B and $C as the three ids, so file fixtures stay readable.
    static QByteArray withIDs(const char* json) {
        return QString::fromUtf8(json)
            .replace(QStringLiteral("$A"), idA)
            .replace(QStringLiteral("$B"), idB)
            .replace(QStringLiteral("$C"), idC)
            .toUtf8();
    }

    static Snippet snippet(const QString& id, const QString& text) {
        Snippet result;
        result.id = uuid(id);
        result.text = text;
        return result;
    }

    static QString reportText(const char* errorText) {
        return QStringLiteral("Could not save or load snippet drafts: ") + QString::fromUtf8(errorText) +
               QStringLiteral(". Your saved snippets are separate.");
    }

    DraftStore& open() {
        // The old store must be gone before the new one reads the file. References from an earlier
        // open() dangle afterwards.
        store.reset();
        store = std::make_unique<DraftStore>(path(), folder.statusCenter, folder.files);
        // Set after construction, so loading is not counted. The count runs on over several open()
        // calls, and the callback needs this object to stay at its address.
        store->setOnChange([this] { ++changes; });
        return *store;
    }

    void write(const char* name, const QByteArray& bytes) const {
        folder.write(QString::fromUtf8(name), bytes);
    }
    QByteArray read(const char* name = "drafts.json") const { return folder.read(QString::fromUtf8(name)); }
    bool exists(const char* name) const { return folder.entries().contains(QString::fromUtf8(name)); }
    QString path(const QString& name = QStringLiteral("drafts.json")) const { return folder.pathOf(name); }
    QStringList quarantines() const {
        // The anchor keeps out names such as "old-drafts.json.corrupt-1".
        return folder.entries().filter(QRegularExpression(QStringLiteral("^drafts\\.json\\.corrupt-")));
    }
    std::optional<QString> lastError() const { return folder.statusCenter.lastError(); }

    // Declared before the store so that it is destroyed after it, as the store uses its members.
    StoreTestFolder folder;
    std::unique_ptr<DraftStore> store;
    int changes = 0;
};
