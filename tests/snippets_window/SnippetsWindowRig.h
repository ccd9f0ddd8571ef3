/*
 * Gives a test a snippet library on real files with the window model over it, and ways to look at
 * both sides of a save. Changes go in through the store or the model; the lookups read what the
 * store holds, while onDisk decodes the files themselves. The files can lag behind the store, so a
 * test flushes the store before it compares the two. Once the library has been opened again,
 * openWindow has to follow, so that the model works on the present store.
 */
#pragma once

#include "library/DraftStore.h"
#include "library/SnippetStore.h"
#include "library/VersionStore.h"
#include "tests/library/FailingFileOperations.h"
#include "tests/support/TestLibrary.h"
#include "tests/support/TestSnippetsWindow.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

// A library in a temporary folder whose file operations a test can make fail, with the Snippets window
// model over it.
class SnippetsWindowRig {
public:
    static constexpr qint64 keyG = 5;
    static constexpr qint64 keyK = 40;
    static constexpr qint64 controlOption = Snippet::controlModifier | Snippet::optionModifier;

    SnippetsWindowRig() { openWindow(); }

    // A model over the library as it is now, in place of the one before.
    void openWindow() {
        // The old window goes first: a plain assignment would build the new one while the old one
        // still sits over the same store.
        window.reset();
        window = std::make_unique<TestSnippetsWindow>(*library.store, library.scheduler, library.board,
                                                      library.pathOf(QStringLiteral("defaults.ini")));
    }

    SnippetStore& store() { return *library.store; }
    SnippetsWindowModel& model() { return window->model; }
    UndoManager& undo() { return window->undoManager; }

    Snippet add(const QString& label, const QString& text, std::optional<qint64> keyCode = std::nullopt,
                std::optional<qint64> modifiers = std::nullopt) {
        Snippet snippet = Snippet::makeNew();
        snippet.label = label;
        snippet.text = text;
        snippet.keyCode = keyCode;
        snippet.modifiers = modifiers;
        // setSnippets takes the whole list, so the new snippet is appended to a copy of it. The
        // returned value is a snapshot that later edits don't change.
        QList<Snippet> snippets = store().snippets();
        snippets.append(snippet);
        store().setSnippets(snippets);
        return snippet;
    }
    Snippet snippet(const QUuid& id) {
        for (const Snippet& candidate : store().snippets()) {
            if (candidate.id == id)
                return candidate;
        }
        // An unknown id gives a default snippet, which a test sees as wrong fields.
        return {};
    }
    // The snippet as the editor shows it: its draft in place of the saved text.
    Snippet edited(const QUuid& id) {
        Snippet shown = snippet(id);
        shown.text = store().drafts().draft(id).value_or(shown.text);
        return shown;
    }
    // Types a new text into the editor of the selected snippet.
    void type(const QUuid& id, const QString& text) {
        // applyEdit takes a whole snippet, so the fields other than the text keep their present
        // values.
        Snippet shown = edited(id);
        shown.text = text;
        model().applyEdit(shown);
    }
    QList<qint64> numbers(const QUuid& id) {
        QList<qint64> numbers;
        for (const VersionStore::Version& version : store().versions().versions(id))
            numbers.append(version.number);
        return numbers;
    }
    std::optional<VersionStore::Version> version(const QUuid& id, qint64 number) {
        for (const VersionStore::Version& version : store().versions().versions(id)) {
            if (version.number == number)
                return version;
        }
        return std::nullopt;
    }

    QByteArray fileBytes(const QString& name) {
        QFile file(library.pathOf(name));
        // A file that can't be opened gives the same result as an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // What the files on disk hold for a snippet: saved text, draft and version numbers.
    struct OnDisk {
        std::optional<QString> text;
        std::optional<QString> draft;
        QList<qint64> numbers;
        bool operator==(const OnDisk&) const = default;
    };
    OnDisk onDisk(const QUuid& id) {
        OnDisk found;
        if (const auto library =
                SnippetStore::decodeLibrary(fileBytes(QStringLiteral("snippets.json")), nullptr)) {
            for (const Snippet& snippet : library->snippets) {
                if (snippet.id == id)
                    found.text = snippet.text;
            }
        }
        if (const auto drafts = DraftStore::decodeFile(fileBytes(QStringLiteral("drafts.json")))) {
            const auto draft = drafts->snippets.constFind(DraftStore::uuidText(id));
            if (draft != drafts->snippets.cend())
                found.draft = *draft;
        }
        // A snippet without history gives an empty entry, so its numbers stay empty.
        if (const auto versions = VersionStore::decodeFile(fileBytes(QStringLiteral("versions.json")))) {
            for (const VersionStore::Version& version :
                 versions->snippets.value(VersionStore::historyKey(id)).versions)
                found.numbers.append(version.number);
        }
        return found;
    }

    // The order of these members matters. The file operations must exist before the library that
    // gets their address, and the window is destroyed first, while the store, scheduler and board
    // it was built over are still there.
    FailingFileOperations files;
    TestLibrary library{{.files = &files}};
    std::unique_ptr<TestSnippetsWindow> window;
};
