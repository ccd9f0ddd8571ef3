#pragma once

#include "library/Snippet.h"
#include "library/VersionStore.h"
#include "platform/ScheduledTask.h"
#include "platform/ui/AlertPresenter.h"
#include "snippets_window/VersionCompareTarget.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

class Scheduler;
class SnippetListState;
class SnippetStore;
class StatusCenter;
class UndoManager;
class QWidget;

// The Snippets window's versions of the selected snippet: whether History shows, the version picked and what
// it is compared with, saving a version, Revert, Restore with its banner and highlight, and the footer's
// version line. Every step goes on the window's undo manager.
class VersionActions : public QObject {
    Q_OBJECT
public:
    struct VersionFooter {
        std::optional<QString> status;
        bool canSave = false;
        bool operator==(const VersionFooter&) const = default;
    };

    using Announce = std::function<void(const QString&)>;

    struct Services {
        SnippetStore& store;
        Scheduler& scheduler;
        StatusCenter& statusCenter;
        UndoManager& undoManager;
        Announce announce;
        AlertPresenter& alerts;
        // Whose versions these are: the list's selection.
        const SnippetListState& list;
    };

    static constexpr double restoreHighlightSeconds = 2.0;
    static constexpr int discardChangesRevertButton = 1;

    explicit VersionActions(Services services, QObject* parent = nullptr);
    ~VersionActions() override;

    bool historyShown() const { return m_historyShown; }
    void setHistoryShown(bool shown);
    void toggleHistory();
    const std::optional<qint64>& selectedVersionNumber() const { return m_selectedVersionNumber; }
    void setSelectedVersionNumber(const std::optional<qint64>& number);
    VersionCompareTarget compareTarget() const { return m_compareTarget; }
    void setCompareTarget(VersionCompareTarget target);
    const std::optional<QString>& restoreMessage() const { return m_restoreMessage; }
    void setRestoreMessage(const std::optional<QString>& message);
    const std::optional<qint64>& highlightedRestoreVersionNumber() const {
        return m_highlightedRestoreVersionNumber;
    }
    bool restoreEditorNeedsFocus() const { return m_restoreEditorNeedsFocus; }
    void setRestoreEditorNeedsFocus(bool needsFocus);
    void clearRestoreHighlight();
    void removeRestoreObservers();
    // Another snippet was selected: no version of the last one stays picked or announced.
    void selectionChanged();

    bool canSaveVersion() const;
    void saveVersion();
    void saveDraft(const QUuid& id);
    bool canRevert() const;
    // Asks on the window whether to discard the selected draft; Revert discards it with undo.
    void revert(QWidget* window);
    static AlertRequest discardChangesAlert();
    void revertDraft();
    void restoreVersion(const VersionStore::Version& version);
    void applyRestore(const QUuid& id, const QString& savedText, const std::optional<QString>& draft,
                      const QString& actionName, std::optional<qint64> clearGeneration);
    void handleTextUndo(const QUuid& id, const QString& savedText, const std::optional<QString>& draft,
                        const QString& actionName, std::optional<qint64> clearGeneration);
    void observeUndoForRestore();
    void undoRestore();
    bool lastUndoIsRestore() const;
    void deleteOlderVersions(const QUuid& id, qint64 number);

    VersionFooter versionFooter(const Snippet& snippet) const;
    std::optional<QString> versionFooterStatus(const Snippet& snippet) const;
    std::optional<QString> savedText(const QUuid& id) const;
    std::optional<qint64> savedVersionNumber(const QUuid& id, const QString& savedText,
                                             const QList<VersionStore::Version>& versions) const;

signals:
    // The restore banner's Undo may have become possible or impossible.
    void changed();
    void historyShownChanged();
    void selectedVersionNumberChanged();
    void compareTargetChanged();
    void restoreMessageChanged();
    void highlightedRestoreVersionNumberChanged();

private:
    struct AddedVersion {
        VersionStore::Version version;
        // Versions that made room for it.
        QList<VersionStore::Version> trimmed;
    };

    void setHighlightedRestoreVersionNumber(const std::optional<qint64>& number);
    void clearBanner();
    std::optional<QUuid> selectedID() const;
    std::optional<QString> selectedDraft() const;
    bool hasNoNumberLeft(const QUuid& id) const;
    VersionStore::History historyOf(const QUuid& id) const;
    // Appends a version, trimming the oldest beyond five but never `protectedNumber`; registers no undo.
    AddedVersion addVersion(const QUuid& id, const QString& text, VersionStore::Kind kind,
                            std::optional<qint64> protectedNumber);
    // As addVersion, only when the history takes this text now.
    std::optional<VersionStore::Version> keepText(const QUuid& id, const QString& text,
                                                  VersionStore::Kind kind,
                                                  std::optional<qint64> protectedNumber);
    void registerTextUndo(const QUuid& id, const QString& savedText, const std::optional<QString>& draft,
                          const QString& actionName, std::optional<qint64> clearGeneration);
    void replaceSavedText(const QUuid& id, const QString& text);
    // Before undoing or redoing a restore whose history was cleared since: the texts about to be replaced
    // are kept as versions and written, or the board says why the step does nothing.
    bool keepTextsAfterClearedHistory(const QUuid& id, const QString& newSavedText, const QString& savedText,
                                      const std::optional<QString>& draft);

    SnippetStore& m_store;
    Scheduler& m_scheduler;
    StatusCenter& m_statusCenter;
    UndoManager& m_undoManager;
    Announce m_announce;
    AlertPresenter& m_alerts;
    const SnippetListState& m_list;
    bool m_historyShown = false;
    std::optional<qint64> m_selectedVersionNumber;
    VersionCompareTarget m_compareTarget = VersionCompareTarget::current;
    std::optional<QString> m_restoreMessage;
    std::optional<qint64> m_highlightedRestoreVersionNumber;
    ScheduledTask m_restoreHighlightTask;
    std::optional<qint64> m_restoredVersionNumber;
    bool m_restoreEditorNeedsFocus = false;
    QList<QMetaObject::Connection> m_restoreObservers;
};
