/*
 * An empty, invisible widget that puts the cursor at the start of the editor once a restored text
 * has arrived there. A new snippet ID or being shown starts a poll, which looks for the editor at
 * intervals until it finds it, the conditions lapse or the time runs out. The request itself lives
 * in the model's version actions and is cleared on success or timeout.
 */
#include "snippets_window/RestoreEditorFocus.h"

#include "platform/Scheduler.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "window_requests/WindowRegistry.h"

#include <QPlainTextEdit>

RestoreEditorFocus::RestoreEditorFocus(SnippetsWindowModel& model, const WindowRegistry& windows,
                                       Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), m_model(&model), m_windows(windows), m_scheduler(scheduler) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(0, 0);
}

// A poll already under way is not restarted; it reads the new ID at its next step.
void RestoreEditorFocus::setSnippetID(const QUuid& id) {
    m_snippetID = id;
    scheduleFocus();
}

void RestoreEditorFocus::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    scheduleFocus();
}

bool RestoreEditorFocus::windowMatches() const {
    const QWidget* snippetsWindow = m_windows.window(AppWindow::snippets);
    return snippetsWindow && snippetsWindow == window();
}

// The flag allows one chain of polls at a time.
void RestoreEditorFocus::scheduleFocus() {
    if (m_focusScheduled || !isVisible() || !m_model || !m_model->versionActions().restoreEditorNeedsFocus())
        return;
    if (!windowMatches())
        return;
    m_focusScheduled = true;
    poll(m_scheduler.uptime() + giveUpAfter);
}

void RestoreEditorFocus::poll(double deadline) {
    // Leaves the request standing, so being shown again can start a new poll.
    if (!m_model || !isVisible()) {
        finish();
        return;
    }
    if (m_model->list().selectedID() != m_snippetID || !windowMatches() ||
        !m_model->versionActions().restoreEditorNeedsFocus() || !m_model->versionActions().restoreMessage()) {
        finish();
        return;
    }
    const std::optional<QString> savedText = m_model->versionActions().savedText(m_snippetID);
    if (!savedText) {
        finish();
        return;
    }
    // The editor is recognised by its content: until it holds the saved text, it still shows the
    // old one and must not get the focus yet.
    if (QPlainTextEdit* editor = findEditor(*window(), *savedText)) {
        m_model->versionActions().setRestoreEditorNeedsFocus(false);
        editor->setFocus(Qt::OtherFocusReason);
        QTextCursor start = editor->textCursor();
        start.setPosition(0);
        editor->setTextCursor(start);
        editor->ensureCursorVisible();
        finish();
        return;
    }
    const double now = m_scheduler.uptime();
    // Clearing the request here keeps a late showEvent() from taking the focus long after the
    // restore.
    if (now >= deadline) {
        m_model->versionActions().setRestoreEditorNeedsFocus(false);
        finish();
        return;
    }
    // The task may fire after this widget is gone, in which case the pointer is null and the chain
    // ends.
    QPointer<RestoreEditorFocus> marker(this);
    // The last wait is cut short to end at the deadline: with 0.02 seconds left it waits no longer
    // than that.
    m_task = m_scheduler.after(std::min(pollInterval, deadline - now), [marker, deadline] {
        if (marker)
            marker->poll(deadline);
    });
}

void RestoreEditorFocus::finish() {
    m_focusScheduled = false;
}

// Searches depth first and returns the first visible, editable editor with exactly this text, or
// null.
QPlainTextEdit* RestoreEditorFocus::findEditor(QWidget& root, const QString& text) {
    auto* editor = qobject_cast<QPlainTextEdit*>(&root);
    if (editor && !editor->isReadOnly() && root.isVisible() && editor->toPlainText() == text)
        return editor;
    for (QObject* child : root.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Separate windows such as dialogs are children too, but do not belong to this window's
        // content.
        if (!widget || widget->isWindow() || widget->isHidden())
            continue;
        if (QPlainTextEdit* found = findEditor(*widget, text))
            return found;
    }
    return nullptr;
}
