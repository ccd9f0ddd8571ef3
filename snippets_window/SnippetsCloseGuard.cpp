/*
 * Turns one close of a window into two when snippets are unsaved. The event filter refuses the
 * first close event and puts up an alert, whose answer arrives through a callback; answer() then
 * hands the choice to the model and closes the window again. m_closingAfterAnswer lets that second
 * event past the question, and m_alertOpen keeps a repeated close from stacking alerts.
 */
#include "snippets_window/SnippetsCloseGuard.h"

#include "library/SnippetStore.h"

#include <QCloseEvent>
#include <QWidget>

SnippetsCloseGuard::SnippetsCloseGuard(QWidget* window, SnippetsWindowModel& model)
    : QObject(window), m_window(window), m_model(model) {
    window->installEventFilter(this);
}

// A repeated call ignores its model, as the existing guard keeps the one it was built with.
SnippetsCloseGuard* SnippetsCloseGuard::install(QWidget* window, SnippetsWindowModel& model) {
    if (SnippetsCloseGuard* existing = of(window))
        return existing;
    return new SnippetsCloseGuard(window, model);
}

SnippetsCloseGuard* SnippetsCloseGuard::of(QWidget* window) {
    return window->findChild<SnippetsCloseGuard*>(QString(), Qt::FindDirectChildrenOnly);
}

// The button positions matter: answer() reads 0 as keep, 1 as save all and anything else as
// cancel.
AlertRequest SnippetsCloseGuard::unsavedDraftsAlert(const QString& message, const QStringList& names) {
    return AlertRequest{
        .messageText = message,
        .informativeText =
            QStringLiteral(
                "Their shortcuts paste the saved text until you save. Keep Drafts keeps your changes "
                "for later, marked in the sidebar and the tray menu.\n\n") +
            names.join(QStringLiteral(" \u00B7 ")),
        .buttons = {keepDraftsTitle, saveAllTitle, cancelTitle},
        .defaultButton = 0,
        .escapeButton = 2,
    };
}

bool SnippetsCloseGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window || event->type() != QEvent::Close)
        return false;
    if (!m_closingAfterAnswer && !shouldClose()) {
        event->ignore();
        return true;
    }
    // The window's own handling may still refuse; only a close that goes through ends the window's offers.
    static_cast<QObject*>(m_window.data())->event(event);
    if (event->isAccepted())
        windowWillClose();
    // The window has handled the event above, so letting it through would handle it twice.
    return true;
}

bool SnippetsCloseGuard::shouldClose() {
    const QStringList names = m_model.unsavedSnippetNames();
    if (names.isEmpty())
        return true;
    // A second close while the alert is up does nothing.
    if (m_alertOpen)
        return false;
    m_alertOpen = true;
    const QString message = SnippetsWindowModel::unsavedChangesMessage(m_model.store().snippetsWithDrafts());
    m_model.alertPresenter().present(m_window, unsavedDraftsAlert(message, names),
                                     [guard = QPointer<SnippetsCloseGuard>(this)](int button) {
                                         // The guard is the window's child and may be gone when
                                         // the answer comes.
                                         if (guard)
                                             guard->answer(button);
                                     });
    return false;
}

void SnippetsCloseGuard::answer(int button) {
    if (!m_window || !m_alertOpen)
        return;
    m_alertOpen = false;
    using Choice = SnippetsWindowModel::UnsavedChoice;
    const Choice choice = button == 0 ? Choice::keepDrafts : button == 1 ? Choice::saveAll : Choice::cancel;
    if (!m_model.resolveUnsaved(choice))
        return;
    // Kept drafts would make shouldClose() ask again, so the flag skips it for this one close,
    // which runs before close() returns.
    m_closingAfterAnswer = true;
    m_window->close();
    m_closingAfterAnswer = false;
}

void SnippetsCloseGuard::windowWillClose() {
    m_model.versionActions().setRestoreMessage(std::nullopt);
    m_model.setShowsUsageReset(false);
}
