#pragma once

#include "snippets_window/SnippetDetail.h"
#include "snippets_window/SnippetDetailServices.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "snippets_window/VersionCompareView.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QFrame;
class QHBoxLayout;
class QShortcut;

class SnippetHistoryInspector;
class UndoManager;

// The detail side of the Snippets window: the selected snippet's editor, or the comparison of the version
// selected in the history, and the history column beside it while History is shown.
class SnippetHistoryArea : public QWidget {
    Q_OBJECT
public:
    SnippetHistoryArea(SnippetsWindowModel& model, UndoManager& undoManager, SnippetDetailServices& services,
                       QWidget* parent = nullptr);
    ~SnippetHistoryArea() override;

    // Set by the root view: the snippet may not be edited, and the save status it shows.
    void setEditingDisabled(bool disabled);
    void setSaveState(const SnippetsWindowModel::SaveState& state);

    // Save Version with Ctrl+S, while the editor or the comparison is shown.
    void saveVersion();
    void restoreSelectedVersion();

    SnippetDetail* detail() const { return m_detail; }
    VersionCompareView* comparison() const { return m_compare; }
    SnippetHistoryInspector& inspector() const { return *m_inspector; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::optional<Snippet> snippet() const;
    void selectionChanged();
    void refresh();
    void historyChanged();
    void showComparison(const Snippet& snippet, const VersionStore::Version& version,
                        const QList<VersionStore::Version>& history);

    SnippetsWindowModel& m_model;
    UndoManager& m_undoManager;
    SnippetDetailServices& m_services;
    bool m_editingDisabled = false;
    SnippetsWindowModel::SaveState m_saveState;
    std::optional<QUuid> m_shownID;
    QHBoxLayout* m_layout;
    QPointer<SnippetDetail> m_detail;
    QPointer<VersionCompareView> m_compare;
    std::optional<qint64> m_comparedNumber;
    QWidget* m_placeholder;
    QFrame* m_divider;
    SnippetHistoryInspector* m_inspector;
    QShortcut* m_saveShortcut;
    bool m_refreshing = false;
};
