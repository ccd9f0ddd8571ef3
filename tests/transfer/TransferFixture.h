#pragma once

#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "tests/support/fakes/ManualScheduler.h"
#include "tests/transfer/UnreadableFiles.h"
#include "transfer/ImportApplier.h"
#include "transfer/ImportReader.h"
#include "transfer/ImportUndo.h"
#include "transfer/SnippetExporter.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>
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

    // Opens the store, after the files the test wrote; the side files in `unreadable` cannot be read.
    void open(const QStringList& unreadable = {});
    SnippetStore& store() { return *m_store; }
    VersionStore& versions() { return m_store->versions(); }
    DraftStore& drafts() { return m_store->drafts(); }

    QString pathOf(const QString& name) const { return m_folder.filePath(name); }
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

    ManualScheduler scheduler{wallTime};
    StatusCenter statusCenter{[] { return true; }};
    UnreadableFiles files;

private:
    QTemporaryDir m_folder;
    std::unique_ptr<SnippetStore> m_store;
};
