#pragma once

#include "library/SnippetStore.h"
#include "tests/library/StoreTestFolder.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

// A library of three snippets (Alpha "first", Beta "second", Gamma "third") in a temporary folder, and the
// store opened on it. Reopening a new store on the same folder stands for a quit and a new launch.
class EditedLibrary {
public:
    static inline const QUuid idA = QUuid::fromString(QStringLiteral("AAAAAAAA-1111-4111-8111-111111111111"));
    static inline const QUuid idB = QUuid::fromString(QStringLiteral("BBBBBBBB-2222-4222-8222-222222222222"));
    static inline const QUuid idC = QUuid::fromString(QStringLiteral("CCCCCCCC-3333-4333-8333-333333333333"));

    static QString text(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

    EditedLibrary() {
        folder.write(
            QStringLiteral("snippets.json"),
            StoreTestFolder::libraryJSON({
                StoreTestFolder::snippetJSON(text(idA), QStringLiteral("Alpha"), QStringLiteral("first")),
                StoreTestFolder::snippetJSON(text(idB), QStringLiteral("Beta"), QStringLiteral("second")),
                StoreTestFolder::snippetJSON(text(idC), QStringLiteral("Gamma"), QStringLiteral("third")),
            }));
    }

    SnippetStore& open() {
        store.reset();
        store = folder.openStore();
        return *store;
    }

    // Flushes as a quit does, then opens a new store on the same folder.
    SnippetStore& reopen() {
        store->flushPendingSave();
        return open();
    }

    // The library's list with one snippet changed.
    QList<Snippet> changed(const QUuid& id, const std::function<void(Snippet&)>& change) const {
        QList<Snippet> snippets = store->snippets();
        for (Snippet& snippet : snippets) {
            if (snippet.id == id)
                change(snippet);
        }
        return snippets;
    }

    std::optional<QString> savedText(const QUuid& id) const {
        for (const Snippet& snippet : store->snippets()) {
            if (snippet.id == id)
                return snippet.text;
        }
        return std::nullopt;
    }

    QList<QUuid> ids() const {
        QList<QUuid> result;
        for (const Snippet& snippet : store->snippets())
            result << snippet.id;
        return result;
    }

    StoreTestFolder folder;
    std::unique_ptr<SnippetStore> store;
};
