#pragma once

#include "library/Snippet.h"
#include "platform/ui/AlertPresenter.h"
#include "snippets_window/ShortcutEditingModel.h"
#include "snippets_window/SnippetListState.h"
#include "snippets_window/VersionActions.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class Scheduler;
class SnippetStore;
class StatusCenter;
class UndoManager;
class QWindow;

// The one model of the Snippets window, kept for the whole run, so its state outlives the window.
// It never holds a widget; the window's views read it and call its commands. What the list shows is its
// `list()`, the selected snippet's versions its `versionActions()`, shortcut editing its `shortcutEditor()`.
class SnippetsWindowModel : public QObject {
    Q_OBJECT
public:
    enum class UnsavedChoice { saveAll, keepDrafts, cancel };

    struct SaveState {
        QString text;
        std::optional<QString> detail;
        bool operator==(const SaveState&) const = default;
    };

    using Announce = std::function<void(const QString&)>;

    struct Services {
        SnippetStore& store;
        QSettings& defaults;
        Announce announce;
        Scheduler& scheduler;
        StatusCenter& statusCenter;
        // The Snippets window's undo manager; the window and its views use this one.
        UndoManager& undoManager;
        // Shows the window's alerts.
        AlertPresenter& alerts;
    };

    static inline const QString windowIdentifier = QStringLiteral("snippets");
    static inline const QString saveKey = QStringLiteral("s");

    explicit SnippetsWindowModel(Services services, QObject* parent = nullptr);

    // The Snippets window while it exists; null otherwise. Set by whoever keeps the windows.
    std::function<QWidget*()> window = [] { return nullptr; };

    SnippetStore& store() const { return m_store; }
    StatusCenter& statusCenter() const { return m_statusCenter; }
    UndoManager& undoManager() const { return m_undoManager; }
    AlertPresenter& alertPresenter() const { return m_alerts; }
    ShortcutEditingModel& shortcutEditor() { return m_shortcutEditor; }
    SnippetListState& list() { return m_list; }
    const SnippetListState& list() const { return m_list; }
    VersionActions& versionActions() { return m_versionActions; }
    const VersionActions& versionActions() const { return m_versionActions; }

    bool showsUsageReset() const { return m_showsUsageReset; }
    void setShowsUsageReset(bool shows);

    // Commands.
    void newSnippet();
    void duplicate(const Snippet& snippet);
    void deleteSnippet(const QUuid& id);
    void deleteSelected();
    // The editor's write-back: name and shortcut go to the library at once, the text to the draft.
    void applyEdit(const Snippet& snippet);
    void resetUsageCount();

    // Texts for the editor.
    static QString textCountsLine(const QString& text);
    static SaveState saveState(bool isReadOnly, const std::optional<QString>& saveError,
                               const std::optional<QString>& storeProblem, bool isSaving);

    // Unsaved drafts when the window closes.
    static QString unsavedChangesMessage(const QList<Snippet>& snippets);
    QStringList unsavedSnippetNames() const;
    // Whether the window may close.
    bool resolveUnsaved(UnsavedChoice choice);

    // Shortcut texts for people.
    static QString spokenShortcut(const Snippet& snippet, bool conflicted, bool invalid, bool duplicate);
    static QString registrationStatusText(bool accessibilityGranted, qint64 failureCount);

signals:
    // Something views show may have changed without a field of its own changing (drafts, history).
    void changed();
    void showsUsageResetChanged();

private:
    // A new snippet is selected: what was offered for the last one goes.
    void selectionChanged();

    SnippetStore& m_store;
    QSettings& m_defaults;
    Announce m_announce;
    Scheduler& m_scheduler;
    StatusCenter& m_statusCenter;
    UndoManager& m_undoManager;
    AlertPresenter& m_alerts;
    ShortcutEditingModel m_shortcutEditor;
    bool m_showsUsageReset = false;
    bool m_offeredUsageReset = false;
    // Before the list, whose first selection already reaches them.
    VersionActions m_versionActions;
    SnippetListState m_list;
    QPointer<QWindow> m_lastFocusWindow;
};
