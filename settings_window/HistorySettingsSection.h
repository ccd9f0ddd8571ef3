#pragma once

#include "platform/ui/AlertPresenter.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class SnippetStore;
class UndoManager;

// The "Snippet history" section of the settings window's General pane: how many versions the history holds,
// what clearing it means, and Clear All History, which deletes every saved version after a confirmation and
// cannot be undone.
class HistorySettingsSection : public QWidget {
    Q_OBJECT
public:
    static inline const QString headerTitle = QStringLiteral("Snippet history");
    static inline const QString explanation = QStringLiteral(
        "Clear All History deletes every saved version, including the copies in Keyquill's backup file. Your "
        "snippets and their current text stay. Deleting a snippet also deletes its history and drafts. "
        "Unsaved "
        "text is kept separately until Save Version; shortcuts and exports use saved text. Saved versions "
        "are "
        "kept in Keyquill's data folder, so backups of it include them. Exported files contain each "
        "snippet's "
        "saved text, never its history or drafts.");
    static inline const QString confirmationTitle = QStringLiteral("Clear all snippet history?");

    // `snippetsWindowUndoManager` answers the Snippets window's undo manager while that window has one;
    // `undoManager` is the settings window's own.
    HistorySettingsSection(SnippetStore& store, std::function<UndoManager*()> snippetsWindowUndoManager,
                           UndoManager* undoManager, AlertPresenter& alerts, QWidget* parent = nullptr);

    // Empties every history and withdraws the history's undo steps from both undo managers, then writes the
    // history at once; nothing when the library is read-only or the history cannot be written.
    void clearAllHistory();

    QPushButton* clearButton() const { return m_clearButton; }
    QLabel* statisticsLabel() const { return m_statistics; }

private:
    bool canClear() const;
    void confirmClear();
    void refresh();

    SnippetStore& m_store;
    std::function<UndoManager*()> m_snippetsWindowUndoManager;
    UndoManager* m_undoManager;
    AlertPresenter& m_alerts;
    QLabel* m_statistics;
    QPushButton* m_clearButton;
    QLabel* m_saveError;
};
