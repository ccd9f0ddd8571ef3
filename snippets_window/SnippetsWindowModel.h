#pragma once

#include "library/Snippet.h"
#include "library/VersionStore.h"
#include "platform/ScheduledTask.h"
#include "snippets_window/AlertRequest.h"
#include "snippets_window/ShortcutEditingModel.h"
#include "snippets_window/VersionCompareTarget.h"

#include <QCollatorSortKey>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>
#include <variant>

class Scheduler;
class SnippetStore;
class StatusCenter;
class UndoManager;
class QWindow;

// The one model of the Snippets window, kept for the whole run, so its state outlives the window.
// It never holds a widget; the window's views read it and call its commands.
class SnippetsWindowModel : public QObject {
    Q_OBJECT
public:
    enum class ViewMode { list, table };
    enum class SortOrder { created, alphabetical };
    enum class UnsavedChoice { saveAll, keepDrafts, cancel };

    // Find by Shortcut: only snippets with exactly this key combination are listed.
    struct ShortcutFilter {
        qint64 keyCode = 0;
        qint64 modifiers = 0;
        bool operator==(const ShortcutFilter&) const = default;
    };

    struct VersionFooter {
        std::optional<QString> status;
        bool canSave = false;
        bool operator==(const VersionFooter&) const = default;
    };

    struct SaveState {
        QString text;
        std::optional<QString> detail;
        bool operator==(const SaveState&) const = default;
    };

    // Which message an empty list shows.
    struct EmptyState {
        struct FreeShortcut {
            QString displayString;
            bool operator==(const FreeShortcut&) const = default;
        };
        struct NoMatches {
            QString searchText;
            bool operator==(const NoMatches&) const = default;
        };
        struct None {
            bool operator==(const None&) const = default;
        };
        std::variant<None, FreeShortcut, NoMatches> value;
        bool operator==(const EmptyState&) const = default;
    };

    using Announce = std::function<void(const QString&)>;
    // Shows the alert window-modally on the window and calls the completion with the index of the
    // chosen button (the escape button when the alert is dismissed).
    using AlertPresenter =
        std::function<void(QWidget* window, const AlertRequest& alert, std::function<void(int)> completion)>;

    struct Services {
        SnippetStore& store;
        QSettings& defaults;
        Announce announce;
        Scheduler& scheduler;
        StatusCenter& statusCenter;
        // The Snippets window's undo manager; the window and its views use this one.
        UndoManager& undoManager;
        AlertPresenter presentAlert;
    };

    static inline const QString windowIdentifier = QStringLiteral("snippets");
    static inline const QString saveKey = QStringLiteral("s");
    static inline const QString sortOrderKey = QStringLiteral("snippetsSortOrder");
    static inline const QString viewModeKey = QStringLiteral("snippetsViewMode");
    static constexpr double restoreHighlightSeconds = 2.0;
    static constexpr int discardChangesRevertButton = 1;

    explicit SnippetsWindowModel(Services services, QObject* parent = nullptr);
    ~SnippetsWindowModel() override;

    // The Snippets window while it exists; null otherwise. Set by whoever keeps the windows.
    std::function<QWidget*()> window = [] { return nullptr; };

    static QString rawValue(ViewMode mode);
    static QString rawValue(SortOrder order);

    SnippetStore& store() const { return m_store; }
    StatusCenter& statusCenter() const { return m_statusCenter; }
    UndoManager& undoManager() const { return m_undoManager; }
    const AlertPresenter& alertPresenter() const { return m_presentAlert; }
    ShortcutEditingModel& shortcutEditor() { return m_shortcutEditor; }

    bool historyShown() const { return m_historyShown; }
    void setHistoryShown(bool shown);
    const std::optional<qint64>& selectedVersionNumber() const { return m_selectedVersionNumber; }
    void setSelectedVersionNumber(const std::optional<qint64>& number);
    VersionCompareTarget compareTarget() const { return m_compareTarget; }
    void setCompareTarget(VersionCompareTarget target);
    const std::optional<QString>& restoreMessage() const { return m_restoreMessage; }
    void setRestoreMessage(const std::optional<QString>& message);
    const std::optional<qint64>& highlightedRestoreVersionNumber() const {
        return m_highlightedRestoreVersionNumber;
    }
    const std::optional<qint64>& restoredVersionNumber() const { return m_restoredVersionNumber; }
    bool restoreEditorNeedsFocus() const { return m_restoreEditorNeedsFocus; }
    void setRestoreEditorNeedsFocus(bool needsFocus);
    // True once for the snippet that New Snippet made while it is still selected: its editor then puts the
    // keyboard focus into the name field.
    bool takeNameFocus(const QUuid& id);
    const std::optional<QUuid>& selectedID() const { return m_selectedID; }
    void setSelectedID(const std::optional<QUuid>& id);
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    const std::optional<ShortcutFilter>& shortcutFilter() const { return m_shortcutFilter; }
    // Sets the filter and announces how many snippets match; an equal filter changes nothing.
    void setShortcutFilter(const std::optional<ShortcutFilter>& filter);
    bool findingShortcut() const { return m_findingShortcut; }
    void setFindingShortcut(bool finding);
    SortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(SortOrder order);
    ViewMode viewMode() const { return m_viewMode; }
    void setViewMode(ViewMode mode);
    const QList<Snippet>& filteredRows() const { return m_filteredRows; }
    const QString& footerText() const { return m_footerText; }
    bool showsUsageReset() const { return m_showsUsageReset; }
    void setShowsUsageReset(bool shows);
    bool offeredUsageReset() const { return m_offeredUsageReset; }

    // Rows, selection and count line.
    void refilter(const QList<Snippet>& snippets, bool resetSelection, bool fixSelection);
    static bool matches(const Snippet& snippet, const QString& searchText,
                        const std::optional<ShortcutFilter>& filter);
    static void sortByLabel(QList<Snippet>& snippets);
    EmptyState emptyState() const;

    // Commands.
    void newSnippet();
    void duplicate(const Snippet& snippet);
    void deleteSnippet(const QUuid& id, UndoManager* undoManager);
    void deleteSelected(UndoManager* undoManager);
    // The editor's write-back: name and shortcut go to the library at once, the text to the draft.
    void applyEdit(const Snippet& snippet, UndoManager* undoManager, UndoManager* textUndoManager = nullptr);
    void toggleHistory();
    void clearRestoreHighlight();
    void removeRestoreObservers();

    // Version actions.
    bool canSaveVersion() const;
    void saveVersion(UndoManager* undoManager);
    void saveDraft(const QUuid& id, UndoManager* undoManager);
    bool canRevert() const;
    // Asks on the window whether to discard the selected draft; Revert discards it with undo.
    void revert(QWidget* window);
    static AlertRequest discardChangesAlert();
    void revertDraft(UndoManager* undoManager);
    void restoreVersion(const VersionStore::Version& version, UndoManager* undoManager);
    void applyRestore(const QUuid& id, const QString& savedText, const std::optional<QString>& draft,
                      const QString& actionName, std::optional<qint64> clearGeneration,
                      UndoManager* undoManager);
    void handleTextUndo(const QUuid& id, const QString& savedText, const std::optional<QString>& draft,
                        const QString& actionName, std::optional<qint64> clearGeneration,
                        const QPointer<UndoManager>& undoManager);
    void observeUndoForRestore(UndoManager* undoManager);
    void undoRestore(UndoManager* undoManager);
    static bool lastUndoIsRestore(const UndoManager* undoManager);
    void deleteOlderVersions(const QUuid& id, qint64 number, UndoManager* undoManager);
    void resetUsageCount(UndoManager* undoManager);

    // Texts and facts for the editor, the history and the footer.
    VersionFooter versionFooter(const Snippet& snippet) const;
    std::optional<QString> versionFooterStatus(const Snippet& snippet) const;
    std::optional<QString> savedText(const QUuid& id) const;
    std::optional<qint64> savedVersionNumber(const QUuid& id, const QString& savedText,
                                             const QList<VersionStore::Version>& versions) const;
    static bool versionsContainText(const QString& text, const QList<VersionStore::Version>& versions);
    static QString textCountsLine(const QString& text);
    static SaveState saveState(bool isReadOnly, const std::optional<QString>& saveError,
                               const std::optional<QString>& storeProblem, bool isSaving);

    // Unsaved drafts when the window closes.
    static QString unsavedChangesMessage(const QList<Snippet>& snippets);
    QStringList unsavedSnippetNames() const;
    // Whether the window may close.
    bool resolveUnsaved(UnsavedChoice choice, UndoManager* undoManager);

    // Shortcut texts for people.
    static QString spokenShortcut(const Snippet& snippet, bool conflicted, bool invalid, bool duplicate);
    static QString registrationStatusText(bool accessibilityGranted, qint64 failureCount);

signals:
    // Something views show may have changed without a field of its own changing (drafts, history).
    void changed();
    void historyShownChanged();
    void selectedVersionNumberChanged();
    void compareTargetChanged();
    void restoreMessageChanged();
    void highlightedRestoreVersionNumberChanged();
    void selectedIDChanged();
    void searchTextChanged();
    void shortcutFilterChanged();
    void findingShortcutChanged();
    void sortOrderChanged();
    void viewModeChanged();
    void filteredRowsChanged();
    void footerTextChanged();
    void showsUsageResetChanged();

private:
    struct AddedVersion {
        VersionStore::Version version;
        // Versions that made room for it.
        QList<VersionStore::Version> trimmed;
    };

    // Sets the filter without announcing the count.
    void assignShortcutFilter(const std::optional<ShortcutFilter>& filter);
    void setHighlightedRestoreVersionNumber(const std::optional<qint64>& number);
    void clearBanner();
    std::optional<QString> selectedDraft() const;
    // sortByLabel with the collation keys of earlier runs.
    void sortRowsByLabel(QList<Snippet>& rows);
    // Drafts by snippet id, without those waiting to be purged.
    QHash<QUuid, QString> visibleDrafts() const;
    bool hasNoNumberLeft(const QUuid& id) const;
    VersionStore::History historyOf(const QUuid& id) const;
    // Appends a version, trimming the oldest beyond five but never `protectedNumber`; registers no undo.
    AddedVersion addVersion(const QUuid& id, const QString& text, VersionStore::Kind kind,
                            std::optional<qint64> protectedNumber);
    // As addVersion, only when the history takes this text now.
    std::optional<VersionStore::Version> keepText(const QUuid& id, const QString& text,
                                                  VersionStore::Kind kind,
                                                  std::optional<qint64> protectedNumber);
    void registerTextUndo(UndoManager* undoManager, const QUuid& id, const QString& savedText,
                          const std::optional<QString>& draft, const QString& actionName,
                          std::optional<qint64> clearGeneration);
    void replaceSavedText(const QUuid& id, const QString& text);
    // Before undoing or redoing a restore whose history was cleared since: the texts about to be replaced
    // are kept as versions and written, or the board says why the step does nothing.
    bool keepTextsAfterClearedHistory(const QUuid& id, const QString& newSavedText, const QString& savedText,
                                      const std::optional<QString>& draft, UndoManager* undoManager);

    SnippetStore& m_store;
    QSettings& m_defaults;
    Announce m_announce;
    Scheduler& m_scheduler;
    StatusCenter& m_statusCenter;
    UndoManager& m_undoManager;
    AlertPresenter m_presentAlert;
    ShortcutEditingModel m_shortcutEditor;
    bool m_historyShown = false;
    std::optional<qint64> m_selectedVersionNumber;
    VersionCompareTarget m_compareTarget = VersionCompareTarget::current;
    std::optional<QString> m_restoreMessage;
    std::optional<qint64> m_highlightedRestoreVersionNumber;
    ScheduledTask m_restoreHighlightTask;
    std::optional<qint64> m_restoredVersionNumber;
    bool m_restoreEditorNeedsFocus = false;
    std::optional<QUuid> m_nameFocusID;
    QList<QMetaObject::Connection> m_restoreObservers;
    std::optional<QUuid> m_selectedID;
    QString m_searchText;
    std::optional<ShortcutFilter> m_shortcutFilter;
    bool m_findingShortcut = false;
    SortOrder m_sortOrder = SortOrder::created;
    ViewMode m_viewMode = ViewMode::list;
    QList<Snippet> m_filteredRows;
    QString m_footerText = QStringLiteral("0 snippets");
    bool m_showsUsageReset = false;
    bool m_offeredUsageReset = false;
    bool m_isUpdating = false;
    QPointer<QWindow> m_lastFocusWindow;
    QHash<QString, QCollatorSortKey> m_sortKeys;
    QString m_sortKeysLocale;
};
