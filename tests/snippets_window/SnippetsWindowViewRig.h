#pragma once

#include "controls/WindowMenuBar.h"
#include "hotkeys/HotKeyManager.h"
#include "library/SnippetStore.h"
#include "platform/UndoManager.h"
#include "snippets_window/SettingsView.h"
#include "snippets_window/SnippetDetailServices.h"
#include "snippets_window/SnippetHistoryArea.h"
#include "snippets_window/SnippetRowsModel.h"
#include "snippets_window/SnippetsCloseGuard.h"
#include "snippets_window/SnippetsSidebar.h"
#include "snippets_window/SnippetsTablePane.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "tests/support/TestLibrary.h"
#include "tests/support/TestSnippetsWindow.h"
#include "tests/support/fakes/FakeHotKeyBackend.h"
#include "tests/support/fakes/FakePasteboard.h"
#include "window_requests/WindowRegistry.h"
#include "window_requests/WindowRequests.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListView>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

// Stands in for the Find by Shortcut recorder: it takes the focus when shown, and the test says what the user
// did. Leaving it with the focus ends the recording as the real one does.
class FakeShortcutRecorder : public QLineEdit {
public:
    FakeShortcutRecorder(QWidget* parent, std::function<void(int, int)> onCombo,
                         std::function<void(RecordingEndReason)> onEnd)
        : QLineEdit(parent), m_onCombo(std::move(onCombo)), m_onEnd(std::move(onEnd)) {}

    void pressEscape() { end(RecordingEndReason::escape); }
    void capture(int keyCode, int modifiers) {
        m_onCombo(keyCode, modifiers);
        end(RecordingEndReason::capture);
    }

protected:
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        end(RecordingEndReason::focusTransfer);
    }

private:
    void end(RecordingEndReason reason) {
        if (m_ended)
            return;
        m_ended = true;
        m_onEnd(reason);
    }

    std::function<void(int, int)> m_onCombo;
    std::function<void(RecordingEndReason)> m_onEnd;
    bool m_ended = false;
};

// A Snippets window over a library in a temporary folder: the window model of TestSnippetsWindow, the root
// view in a window with its menu bar, and the close guard's alerts answered by the test.
class SnippetsWindowViewRig : public TestLibrary {
public:
    explicit SnippetsWindowViewRig(TestLibrary::Options options = {}) : TestLibrary(std::move(options)) {}

    // Builds the model and the window; a test may first fill the library.
    void build() {
        snippets = std::make_unique<TestSnippetsWindow>(*store, scheduler, board,
                                                        folder.filePath(QStringLiteral("defaults.ini")));
        model = &snippets->model;
        model->window = [this] { return windows.window(AppWindow::snippets); };
        undo = &snippets->undoManager;
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        hotKeys = std::make_unique<HotKeyManager>(backend, board, *store, [] { return std::nullopt; });
        detailServices = std::make_unique<SnippetDetailServices>(SnippetDetailServices{
            .scheduler = scheduler,
            .windows = windows,
            .pasteboard = pasteboard,
            .pasteText = [](const QString&) {},
            .minimiseWindows = [] {},
            .isApplicationActive = [] { return true; },
            .hotKeys = *hotKeys,
            .announcer = nullptr,
            .quickPickerShortcut = [] { return std::nullopt; },
            .animationsEnabled = [] { return false; },
        });
        view = new SettingsView(
            *model, windows, requests,
            [this](QWidget* parent, std::function<void(int, int)> onCombo,
                   std::function<void(RecordingEndReason)> onEnd) {
                auto* made = new FakeShortcutRecorder(parent, std::move(onCombo), std::move(onEnd));
                recorder = made;
                return made;
            },
            [this](const QUuid&) { return new SnippetHistoryArea(*model, *undo, *detailServices); });
        menuBar = new WindowMenuBar({}, undo, window.get());
        menuBar->addFileActions(view->fileActions());
        layout->setMenuBar(menuBar);
        layout->addWidget(view);
        window->resize(SettingsView::minimumFrame);
    }

    void showWindow() {
        window->show();
        QApplication::setActiveWindow(window.get());
    }

    SnippetsCloseGuard* guard() const { return SnippetsCloseGuard::of(window.get()); }

    // The alerts the window has shown, in order.
    QList<AlertRequest> alerts() const { return snippets->alerts.alerts(); }
    // Answers the newest alert with the button's index.
    void answerAlert(int button) { snippets->alerts.answerLast(button); }

    // The view that lists the snippets in the shown mode.
    QAbstractItemView* rowsView() const {
        return model->list().viewMode() == SnippetListState::ViewMode::table
                   ? static_cast<QAbstractItemView*>(view->tablePane()->table())
                   : view->sidebar()->list();
    }

    // A mouse click on the snippet's row. The list has its own one-column model; each view is asked about
    // its own.
    void clickRow(const Snippet& snippet, Qt::KeyboardModifiers modifiers = {}) {
        QAbstractItemView* rows = rowsView();
        const auto& shown = static_cast<const SnippetRowsModel&>(*rows->model());
        const QModelIndex cell = shown.index(shown.rowOf(snippet.id), SnippetRowsModel::nameColumn);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, modifiers, rows->visualRect(cell).center());
    }

    Snippet addSnippet(const QString& label, const QString& text,
                       std::optional<qint64> keyCode = std::nullopt,
                       std::optional<qint64> modifiers = std::nullopt) {
        Snippet snippet = Snippet::makeNew();
        snippet.label = label;
        snippet.text = text;
        snippet.keyCode = keyCode;
        snippet.modifiers = modifiers;
        QList<Snippet> snippets = store->snippets();
        snippets.append(snippet);
        store->setSnippets(snippets);
        return snippet;
    }

    WindowRegistry windows;
    WindowRequests requests;
    FakeHotKeyBackend backend;
    FakePasteboard pasteboard;
    std::unique_ptr<HotKeyManager> hotKeys;
    std::unique_ptr<SnippetDetailServices> detailServices;
    std::unique_ptr<TestSnippetsWindow> snippets;
    SnippetsWindowModel* model = nullptr;
    UndoManager* undo = nullptr;
    std::unique_ptr<QWidget> window;
    SettingsView* view = nullptr;
    WindowMenuBar* menuBar = nullptr;
    QPointer<FakeShortcutRecorder> recorder;
};
