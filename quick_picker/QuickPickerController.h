#pragma once

#include "library/Snippet.h"
#include "quick_picker/QuickPickerFilter.h"
#include "quick_picker/QuickPickerPanel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QTableView;
class QuickPickerRowModel;
class SnippetStore;
class StatusCenter;
class WindowActivation;

// The Quick Picker: a small panel that finds a snippet by name or text and pastes it into the window that
// was active before the panel opened. The list follows the library and its drafts from the moment the
// controller exists, also while the panel is hidden.
class QuickPickerController : public QObject {
    Q_OBJECT
public:
    using Command = QuickPickerPanel::Command;

    static inline const QString searchPlaceholder = QStringLiteral("Search snippets");
    static inline const QString tableLabel = QStringLiteral("Matching snippets");
    static inline const QString clearSearchLabel = QStringLiteral("Clear search");
    static inline const QString emptyLibraryText = QStringLiteral("No snippets yet");
    static inline const QString noMatchesText = QStringLiteral("No matching snippets");

    // `windows` remembers the active window when the panel opens and hands the keyboard back to it.
    QuickPickerController(SnippetStore& store, const StatusCenter& statusCenter, WindowActivation& windows,
                          std::function<void(const Snippet&)> paste,
                          std::function<void(const QString&)> announce, QObject* parent = nullptr);
    ~QuickPickerController() override;

    // "1 matching snippet", "No matching snippets", or "No snippets yet" for an empty library.
    static QString countText(qsizetype libraryCount, qsizetype rowCount);

    // Shows the panel cleared and centred on the screen under the mouse, or hides it when it is shown.
    void toggle();
    // Hides the panel. When it held the keyboard, the window that was active before it opened gets it back.
    void orderOut();
    // Shown and holding the keyboard: a paste now would go into the panel.
    bool isKeyWindow() const;

    // Rebuilds the rows from `snippets` (library order) and the query, selecting the first row.
    void reload(const QList<Snippet>& snippets);
    bool handleCommand(Command command);
    void moveSelection(int delta);
    // Hides the panel and pastes the selected snippet; only while the panel holds the keyboard.
    void accept();
    void acceptSelection();
    std::optional<Snippet> selectedSnippet() const;
    QString rowDescription(const Snippet& snippet) const;

    QuickPickerPanel& panel() const { return *m_panel; }
    QLineEdit& searchField() const { return *m_searchField; }
    QTableView& table() const { return *m_table; }
    QLabel& countLabel() const { return *m_countLabel; }
    qsizetype rowCount() const;
    const Snippet& rowAt(qsizetype row) const;

    std::function<void(const Snippet&)> paste;
    std::function<void(const QString&)> announce;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPanel();
    void centreOnScreenUnderMouse();
    int selectedRow() const;
    void selectRow(int row);

    SnippetStore& m_store;
    WindowActivation& m_windows;
    QuickPickerPanel* m_panel = nullptr;
    QLineEdit* m_searchField = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_countLabel = nullptr;
    QuickPickerRowModel* m_rowModel = nullptr;
    QuickPickerFilter m_filter;
    // Makes the search forms a part at a time while the panel is shown, so the first keystroke finds them.
    QTimer m_preparation;
    // The window that was active when the panel opened.
    std::optional<quint64> m_previousWindow;
    // An input method is composing in the search field; its keys are not the picker's.
    bool m_composing = false;
};
