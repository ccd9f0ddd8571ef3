#pragma once

#include "tests/support/TestLibrary.h"
#include "tests/transfer/UnreadableFiles.h"
#include "transfer/ImportApplier.h"
#include "transfer/ImportReader.h"
#include "transfer/ImportUndo.h"
#include "transfer/SnippetExporter.h"

#include <QByteArray>
#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// A library in a temporary folder with the clock and status board it needs, and the import and export
// pieces built on it as the program builds them.
class TransferFixture {
public:
    // 2026-05-09T06:13:20Z.
    static constexpr double wallTime = 800000000.0;
    // A history or drafts file with nothing in it.
    static constexpr const char* emptySideFile = R"({"pendingPurge":[],"schemaVersion":1,"snippets":{}})";

    TransferFixture();

    // Opens the store, after the files the test wrote; the files in `unreadable` cannot be read while it
    // loads.
    void open(const QStringList& unreadable = {});
    SnippetStore& store() { return *library.store; }
    VersionStore& versions() { return store().versions(); }
    DraftStore& drafts() { return store().drafts(); }

    QString pathOf(const QString& name) const { return library.pathOf(name); }
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

    SnippetExporter exporter() { return {store(), versions(), drafts(), store().usage(), scheduler}; }
    ImportReader reader() { return ImportReader(store()); }
    ImportApplier applier() { return {store(), versions(), drafts(), statusCenter, scheduler}; }
    ImportUndo undo() { return {store(), versions(), drafts(), statusCenter}; }

    // Applies the preview as the sheet would, with its undo step.
    ImportPreview applyWithUndo(const ImportPreview& preview, UndoManager& undoManager,
                                bool clearConflicts = false);

    static Snippet snippet(const QString& label, const QString& text, std::optional<qint64> keyCode = {},
                           std::optional<qint64> modifiers = {});
    static QUuid id(int number);

    UnreadableFiles files;
    TestLibrary library{{.openAtOnce = false, .files = &files}};
    ManualScheduler& scheduler = library.scheduler;
    StatusCenter& statusCenter = library.board;
};

// A snippet whose id is the one `TransferFixture::id(number)` gives.
inline Snippet numberedSnippet(int number, const QString& label, const QString& text,
                               std::optional<qint64> keyCode = {}, std::optional<qint64> modifiers = {}) {
    Snippet snippet = TransferFixture::snippet(label, text, keyCode, modifiers);
    snippet.id = TransferFixture::id(number);
    return snippet;
}
