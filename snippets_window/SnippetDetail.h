/*
 * Declares the editing widget for one snippet. The snippet comes in as a binding that the widget
 * holds for its whole life, so showing another snippet means building another widget, as
 * SnippetHistoryArea does. The model, the undo manager and the services are kept as references and
 * must outlive it. The owner pushes in whether editing is disabled and how saving stands, and
 * calls refresh() for a fresh read of the rest.
 */
#pragma once

#include "platform/ScheduledTask.h"
#include "snippets_window/ShortcutEditingModel.h"
#include "snippets_window/SnippetDetailServices.h"
#include "snippets_window/SnippetsWindowModel.h"

#include <QPointer>
#include <QWidget>
#include <optional>

// Only pointers and references to these types appear below, so the names are enough here. Code
// that calls methods on a widget from the accessors must include that widget's own header.
class FittingArrangement;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class RestoreBanner;
class RestoreEditorFocus;
class SaveStateView;
class SaveVersionButton;
class SnippetActionRow;
class ShortcutRow;
class SnippetTextEdit;
class SymbolLabel;
class UndoManager;

// The editor of the selected snippet: the restore banner, name and shortcut, the text with its draft, the
// actions (Copy, Test paste, save state, Revert, Save Version) and the use count with its reset offer.
class SnippetDetail : public QWidget {
    Q_OBJECT
public:
    static constexpr double copiedFeedbackSeconds = 1.5;
    static constexpr double testPasteDelay = 1.0;
    static constexpr double usageRefreshSeconds = 60;
    // Being inline, each text is one object shared by the files that include this header, with no
    // definition needed in a source file.
    static inline const QString stillActiveMessage =
        QStringLiteral("Switch to another app to test the paste");
    static inline const QString usageResetPrompt =
        QStringLiteral("Your snippet has changed. Would you like to reset the count and analytics?");

    SnippetDetail(SnippetsWindowModel& model, UndoManager& undoManager, ShortcutEditingModel::Binding snippet,
                  SnippetDetailServices& services, QWidget* parent = nullptr);
    ~SnippetDetail() override;

    static double editorFontSize(double paneWidth);
    // The pane width below which the action row takes two rows; measured once.
    static int compactLayoutThreshold();
    // Puts a text on the clipboard as an ordinary copy, marked as ours.
    static void copyToPasteboard(const QString& text, Pasteboard& pasteboard);

    // A new editor starts with editing enabled and a default save state. Whoever creates it must
    // pass on the current values of both, as SnippetHistoryArea does straight after construction.
    void setEditingDisabled(bool disabled);
    void setSaveState(const SnippetsWindowModel::SaveState& state);
    // Reads the snippet, the model and the status board again.
    void refresh();

    void copyText();
    void testPaste();

    bool isCompact() const;
    bool copyFeedback() const { return m_copyFeedback; }
    // Refers to the member itself, so a kept reference follows later changes. An empty optional is
    // a different state from an empty string.
    const std::optional<QString>& pasteMessage() const { return m_pasteMessageValue; }
    QString warningText() const;
    QString usageText() const;
    QColor editorBorderColour() const;

    // These accessors dereference the raw pointers below without a check, so they hold only once
    // the constructor has set them. They are const yet give out changeable widgets, since const
    // does not reach through a pointer.
    QLineEdit& nameField() const { return *m_name; }
    SnippetTextEdit& textEditor() const { return *m_editor; }
    ShortcutRow& shortcutRow() const { return *m_shortcutRow; }
    SaveStateView& saveStateView() const { return *m_saveState; }
    QPushButton& copyButton() const { return *m_copy; }
    QPushButton& testPasteButton() const { return *m_testPaste; }
    SaveVersionButton& saveVersionButton() const { return *m_saveVersion; }
    RestoreEditorFocus& focusMarker() const { return *m_focusMarker; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Declared by name only, which is enough for the pointer below and keeps the definition out of
    // this header.
    class EditorFrame;

    QWidget* buildNameAndShortcut();
    QWidget* buildTextSection();
    QWidget* buildActionRow();
    QWidget* buildUsageRow();
    void textEdited();
    void nameEdited(const QString& name);
    void saveVersion();
    void refreshWarnings(const Snippet& snippet);
    void refreshUsage();
    void scheduleUsageRefresh();
    void setCopyFeedback(bool shown);
    void setPasteMessage(const std::optional<QString>& message);
    VersionActions::VersionFooter footerFor(const Snippet& snippet) const;
    bool hasDraft() const;

    SnippetsWindowModel& m_model;
    UndoManager& m_undoManager;
    ShortcutEditingModel::Binding m_snippet;
    SnippetDetailServices& m_services;
    QUuid m_id;
    bool m_editingDisabled = false;
    SnippetsWindowModel::SaveState m_saveStateValue;
    std::optional<VersionActions::VersionFooter> m_versionFooter;
    bool m_copyFeedback = false;
    std::optional<QString> m_pasteMessageValue;
    bool m_typingRunOpen = false;
    bool m_registeringTyping = false;
    bool m_writingText = false;
    bool m_offerShown = false;
    // Held by value, which needs the full ScheduledTask type here and ends the member's life
    // together with the widget's.
    ScheduledTask m_usageRefresh;

    // None of these pointers has a default value, so the constructor must set each one before
    // anything reads it.
    RestoreBanner* m_banner;
    QLineEdit* m_name;
    ShortcutRow* m_shortcutRow;
    SymbolLabel* m_warning;
    SymbolLabel* m_note;
    QLabel* m_counts;
    EditorFrame* m_editorFrame;
    SnippetTextEdit* m_editor;
    RestoreEditorFocus* m_focusMarker;
    SnippetActionRow* m_actionRow;
    QWidget* m_leftGroup;
    QWidget* m_rightGroup;
    QPushButton* m_copy;
    QPushButton* m_testPaste;
    QLabel* m_pasteMessage;
    SaveStateView* m_saveState;
    QPushButton* m_revert;
    SaveVersionButton* m_saveVersion;
    QWidget* m_usageRow;
    FittingArrangement* m_usageOffer;
    QLabel* m_usagePrompt;
    QPushButton* m_resetUsage;
    QPushButton* m_keepUsage;
    QLabel* m_usageSummary;
};
