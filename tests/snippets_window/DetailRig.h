#pragma once

#include "hotkeys/HotKeyManager.h"
#include "library/SnippetStore.h"
#include "platform/UndoManager.h"
#include "platform/desktop/AccessibilityAnnouncer.h"
#include "snippets_window/SnippetDetailServices.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "tests/support/TestLibrary.h"
#include "tests/support/fakes/FakeAlertPresenter.h"
#include "tests/support/fakes/FakeHotKeyBackend.h"
#include "tests/support/fakes/FakePasteboard.h"
#include "window_requests/WindowRegistry.h"

#include <QSettings>
#include <QTemporaryDir>
#include <functional>

// The Snippets window's model over a library in a temporary folder, with every service the detail side uses
// replaced by a fake: the clipboard, the paste, the window minimising, alerts and the hot keys.
class DetailRig : public TestLibrary {
public:
    // `prepare` may put files into the library folder before the library opens.
    explicit DetailRig(const std::function<void(const QString& folder)>& prepare = {})
        : TestLibrary(Options{.openAtOnce = false}), opened(openWith(prepare)),
          defaults(settingsFolder.filePath(QStringLiteral("Keyquill.conf")), QSettings::IniFormat),
          model(SnippetsWindowModel::Services{*store, defaults,
                                              [this](const QString& text) { announcer.announce(text); },
                                              scheduler, board, undoManager, alerts}),
          hotKeys(backend, board, *store, [] { return std::nullopt; }),
          services{scheduler,
                   windows,
                   pasteboard,
                   [this](const QString& text) { pasted.append(text); },
                   [this] { ++minimiseCount; },
                   [this] { return applicationActive; },
                   hotKeys,
                   &announcer,
                   [this] { return quickPickerShortcut; },
                   [this] { return animations; }} {
        model.window = [this] { return windows.window(AppWindow::snippets); };
    }

    // Adds a snippet with a saved text and selects it.
    Snippet addSnippet(const QString& label, const QString& text) {
        Snippet snippet = store->newSnippet();
        snippet.label = label;
        snippet.text = text;
        QList<Snippet> snippets = store->snippets();
        for (Snippet& stored : snippets) {
            if (stored.id == snippet.id)
                stored = snippet;
        }
        store->setSnippets(snippets);
        model.list().setSelectedID(snippet.id);
        return snippet;
    }

    bool openWith(const std::function<void(const QString& folder)>& prepare) {
        if (prepare)
            prepare(folder.path());
        open();
        return true;
    }

    const bool opened;
    QTemporaryDir settingsFolder;
    QSettings defaults;
    UndoManager undoManager;
    AccessibilityAnnouncer announcer;
    FakeAlertPresenter alerts;
    SnippetsWindowModel model;
    FakeHotKeyBackend backend;
    HotKeyManager hotKeys;
    FakePasteboard pasteboard;
    QStringList pasted;
    int minimiseCount = 0;
    bool applicationActive = false;
    bool animations = true;
    std::optional<WindowShortcut> quickPickerShortcut;
    // The window a test shows counts as the Snippets window once it is set here.
    WindowRegistry windows;
    SnippetDetailServices services;
};
