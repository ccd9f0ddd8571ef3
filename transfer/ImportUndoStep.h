#pragma once

#include "library/Snippet.h"
#include "library/VersionStore.h"
#include "platform/UndoManager.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

// A snippet's draft as an import undo step puts it back.
struct DraftSnapshot {
    // None when there is no draft or it waits to be purged.
    std::optional<QString> text;
    std::optional<qint64> importedVersion;

    bool operator==(const DraftSnapshot&) const = default;
};

// What one direction of an import's undo expects to find and what it puts back.
struct ImportUndoStep {
    // The history's clear generation when the step was registered.
    qint64 generation = 0;
    QList<Snippet> expectedLibrary;
    // Keyed by the id's UUID text; none: not checked.
    std::optional<QMap<QString, VersionStore::History>> expectedHistories;
    // Snippets whose content differs between the two states.
    QSet<QUuid> changedIDs;
    QPointer<UndoManager> undoManager;
    QHash<QUuid, DraftSnapshot> draftsToRestore;
    QList<Snippet> libraryToRestore;
    // None leaves the histories alone.
    std::optional<QMap<QString, VersionStore::History>> historiesToRestore;
};
