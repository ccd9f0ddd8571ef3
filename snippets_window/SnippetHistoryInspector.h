#pragma once

#include "library/Snippet.h"
#include "library/VersionStore.h"
#include "snippets_window/HistoryRow.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "snippets_window/VersionHistoryTexts.h"

#include <QMap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>
#include <functional>
#include <optional>

class BaselineCard;
class QLabel;

class QPushButton;
class QScrollArea;
class QVBoxLayout;
class Scheduler;
class UndoManager;

// The history column beside the editor: the snippet's saved versions newest first, the "Current text" row
// while the editor holds a text no version has, and the actions that delete versions.
class SnippetHistoryInspector : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 290;
    static inline const QString deleteOlderTitle = QStringLiteral("Delete older versions?");
    static inline const QString clearTitle = QStringLiteral("Clear this snippet's history?");

    // The other side of the comparison on screen: a version, or the current text.
    struct CompareSide {
        std::optional<qint64> version;
        bool operator==(const CompareSide&) const = default;
    };

    SnippetHistoryInspector(SnippetsWindowModel& model, UndoManager& undoManager, Scheduler& scheduler,
                            std::function<bool()> animationsEnabled, QWidget* parent = nullptr);

    // The editor's snippet, its text the draft when there is one.
    void setSnippet(const Snippet& snippet);
    void refresh();

    static VersionHistoryTexts::FooterMode footerMode(const std::optional<qint64>& selected,
                                                      const QList<VersionStore::Version>& history);
    static std::optional<CompareSide> compareSide(const std::optional<qint64>& selected,
                                                  VersionCompareTarget target,
                                                  const QList<VersionStore::Version>& history,
                                                  const QString& currentText);
    static HistoryRow::Style rowStyle(qint64 number, const std::optional<qint64>& selected,
                                      const std::optional<qint64>& highlighted,
                                      const std::optional<CompareSide>& side);

    void selectVersion(qint64 number);
    void clearVersionSelection();
    void deleteHistoryVersion(qint64 number);
    void clearSnippetHistory();
    void deleteOlderHistoryVersions();
    void confirmDeleteOlder();
    void confirmClear();

    HistoryRow* currentTextRow() const { return m_currentRow; }
    HistoryRow* versionRow(qint64 number) const { return m_rows.value(number); }
    // Version rows from the top, by number.
    QList<qint64> shownVersionNumbers() const;
    // Shown only while the history holds just its automatic first version.
    BaselineCard& baselineCard() const { return *m_baselineCard; }
    QStringList footerTexts() const;
    QPushButton& deleteOlderButton() const { return *m_deleteOlder; }
    QPushButton& clearButton() const { return *m_clear; }
    bool showsFooterActions() const;
    bool showsEmptyText() const;
    QScrollArea& scrollArea() const { return *m_scroll; }
    // The scroll position the list is moving to, or null when it is not animating.
    QPropertyAnimation* scrollAnimation() const { return m_scrollAnimation; }

private:
    QList<VersionStore::Version> history() const;
    bool canDelete() const;
    bool animationsOn() const;
    void rebuildList(const QList<VersionStore::Version>& history, VersionHistoryTexts::FooterMode mode);
    void showBaselineCard(const VersionStore::Version& version, const QList<VersionStore::Version>& history);
    void rebuildFooter(const QList<VersionStore::Version>& history, VersionHistoryTexts::FooterMode mode);
    void scrollToRestored();
    void clearRestoreState();

    SnippetsWindowModel& m_model;
    UndoManager& m_undoManager;
    Scheduler& m_scheduler;
    std::function<bool()> m_animationsEnabled;
    Snippet m_snippet;

    QScrollArea* m_scroll;
    QWidget* m_listContent;
    QVBoxLayout* m_list;
    HistoryRow* m_currentRow;
    QMap<qint64, HistoryRow*> m_rows;
    BaselineCard* m_baselineCard;
    std::optional<qint64> m_baselineNumber;
    QLabel* m_empty;
    QVBoxLayout* m_footer;
    QLabel* m_saveError;
    QList<QLabel*> m_hints;
    QWidget* m_footerActions;
    QPushButton* m_deleteOlder;
    QPushButton* m_clear;
    QPointer<QPropertyAnimation> m_scrollAnimation;
};
