#pragma once

#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "platform/Scheduler.h"
#include "platform/UndoManager.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "tests/support/fakes/FakeAlertPresenter.h"

#include <QSettings>
#include <QString>
#include <QStringList>

// A Snippets window model over a test's library, with its settings in a file the test names, the window's
// undo manager, and every announcement and alert it made recorded. An alert waits for the test to answer it.
class TestSnippetsWindow {
public:
    TestSnippetsWindow(SnippetStore& store, Scheduler& scheduler, StatusCenter& board,
                       const QString& settingsPath)
        : defaults(settingsPath, QSettings::IniFormat),
          model({store, defaults, [this](const QString& text) { announcements.append(text); }, scheduler,
                 board, undoManager, alerts}) {}

    QSettings defaults;
    UndoManager undoManager;
    QStringList announcements;
    FakeAlertPresenter alerts;
    SnippetsWindowModel model;
};
