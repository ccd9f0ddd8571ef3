#pragma once

#include "library/Snippet.h"

#include <QCollatorSortKey>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

class SnippetStore;

// What the Snippets window's list shows: the search, Find by Shortcut, the sort order and view mode, the rows
// that pass them, the selection among them and the count line.
class SnippetListState : public QObject {
    Q_OBJECT
public:
    enum class ViewMode { list, table };
    enum class SortOrder { created, alphabetical };

    // Find by Shortcut: only snippets with exactly this key combination are listed.
    struct ShortcutFilter {
        qint64 keyCode = 0;
        qint64 modifiers = 0;
        bool operator==(const ShortcutFilter&) const = default;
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

    static inline const QString sortOrderKey = QStringLiteral("snippetsSortOrder");
    static inline const QString viewModeKey = QStringLiteral("snippetsViewMode");

    // `selectionChanged` runs after every new selection has been announced to observers, before the rows
    // are checked again.
    SnippetListState(SnippetStore& store, QSettings& defaults, Announce announce,
                     std::function<void()> selectionChanged, QObject* parent = nullptr);

    static QString rawValue(ViewMode mode);
    static QString rawValue(SortOrder order);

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
    // The rows that pass the search and the filter, in the order shown: positions in the library list they
    // were filtered from, which they keep until the next run, so a row never reads a changed list.
    qsizetype rowCount() const { return qsizetype(m_rowPositions.size()); }
    const Snippet& row(qsizetype index) const { return m_listed.at(m_rowPositions[size_t(index)]); }
    // The row of the snippet, or -1 when it is not listed.
    qsizetype rowOf(const QUuid& id) const;
    const QString& footerText() const { return m_footerText; }

    // Clears the search and the shortcut filter without announcing, then selects the snippet; with
    // `focusName` its editor puts the keyboard focus into the name field.
    void reveal(const QUuid& id, bool focusName);
    // True once for the snippet that reveal asked to focus while it is still selected.
    bool takeNameFocus(const QUuid& id);

    void refilter(const QList<Snippet>& snippets, bool resetSelection, bool fixSelection);
    static bool matches(const Snippet& snippet, const QString& searchText,
                        const std::optional<ShortcutFilter>& filter);
    EmptyState emptyState() const;

signals:
    void selectedIDChanged();
    void searchTextChanged();
    void shortcutFilterChanged();
    void findingShortcutChanged();
    void sortOrderChanged();
    void viewModeChanged();
    void filteredRowsChanged();
    void footerTextChanged();

private:
    // Sets the filter without announcing the count.
    void assignShortcutFilter(const std::optional<ShortcutFilter>& filter);
    // Sorts positions in `snippets` by label in the user's collation, keeping the keys of earlier runs.
    void sortRowsByLabel(const QList<Snippet>& snippets, std::vector<qsizetype>& positions);
    // Drafts by snippet id, without those waiting to be purged.
    QHash<QUuid, QString> visibleDrafts() const;
    // True when the listed rows hold every snippet of `snippets` that the current search and filter pass, in
    // the order shown: the search text extends the one they were filtered with and nothing else changed.
    bool rowsNarrowTo(const QList<Snippet>& snippets) const;
    std::vector<qsizetype> filteredPositions(const QList<Snippet>& snippets, bool resetSelection,
                                             bool narrowing) const;

    SnippetStore& m_store;
    QSettings& m_defaults;
    Announce m_announce;
    std::function<void()> m_selectionChanged;
    std::optional<QUuid> m_selectedID;
    std::optional<QUuid> m_nameFocusID;
    QString m_searchText;
    std::optional<ShortcutFilter> m_shortcutFilter;
    bool m_findingShortcut = false;
    SortOrder m_sortOrder = SortOrder::created;
    ViewMode m_viewMode = ViewMode::list;
    // The library list the rows were filtered from, shared with the library rather than copied.
    QList<Snippet> m_listed;
    std::vector<qsizetype> m_rowPositions;
    QString m_footerText = QStringLiteral("0 snippets");
    bool m_isUpdating = false;
    // What the listed rows were filtered with.
    struct RowsFilter {
        QString searchText;
        std::optional<ShortcutFilter> shortcutFilter;
        qint64 draftRevision = 0;
        SortOrder sortOrder = SortOrder::created;
        QString sortLocale;
    };
    std::optional<RowsFilter> m_rowsFilter;
    QHash<QString, QCollatorSortKey> m_sortKeys;
    QString m_sortKeysLocale;
};
