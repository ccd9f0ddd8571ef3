#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <optional>

class SnippetStore;

// The one model of the Snippets window, kept for the whole run, so its state outlives the window.
class SnippetsWindowModel : public QObject {
    Q_OBJECT
public:
    // Find by Shortcut: only snippets with exactly this key combination are listed.
    struct ShortcutFilter {
        qint64 keyCode = 0;
        qint64 modifiers = 0;
        bool operator==(const ShortcutFilter&) const = default;
    };

    // The Snippets window's identifier (its objectName).
    static inline const QString windowIdentifier = QStringLiteral("snippets");

    explicit SnippetsWindowModel(SnippetStore& store, QObject* parent = nullptr);

    // The Snippets window while it exists; null otherwise.
    static QWidget* window();
    static void setWindow(QWidget* window);

    SnippetStore& store() const { return m_store; }

    const std::optional<QUuid>& selectedID() const { return m_selectedID; }
    void setSelectedID(const std::optional<QUuid>& id);
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    const std::optional<ShortcutFilter>& shortcutFilter() const { return m_shortcutFilter; }
    void setShortcutFilter(const std::optional<ShortcutFilter>& filter);

    // Adds an empty snippet and selects it with search and filter cleared; nothing for a read-only library.
    void newSnippet();
    // Save Version is possible: the library and drafts are writable, the selected snippet has a draft, and
    // its history (when it can be written and exists) can still number a new version.
    bool canSaveVersion() const;
    // Revert to Saved is possible: the library and drafts are writable and the selected snippet has a draft.
    bool canRevert() const;

signals:
    void selectedIDChanged();
    void searchTextChanged();
    void shortcutFilterChanged();

private:
    std::optional<QString> selectedDraft() const;

    SnippetStore& m_store;
    std::optional<QUuid> m_selectedID;
    QString m_searchText;
    std::optional<ShortcutFilter> m_shortcutFilter;
};
