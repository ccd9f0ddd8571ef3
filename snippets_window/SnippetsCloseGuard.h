#pragma once

#include "snippets_window/SnippetsWindowModel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

// Stops a Snippets window from closing while snippets have unsaved drafts and asks, in a window-modal alert,
// whether to keep the drafts, save them all or cancel. Every way a window closes (its close button, Ctrl+W,
// quitting) arrives as a close event, which is where the guard sits.
class SnippetsCloseGuard : public QObject {
    Q_OBJECT
public:
    static inline const QString keepDraftsTitle = QStringLiteral("Keep Drafts");
    static inline const QString saveAllTitle = QStringLiteral("Save All");
    static inline const QString cancelTitle = QStringLiteral("Cancel");

    // Guards the window once; a second install for the same window returns the guard it already has.
    static SnippetsCloseGuard* install(QWidget* window, SnippetsWindowModel& model);
    static SnippetsCloseGuard* of(QWidget* window);

    // The alert with its message and the names of the snippets with drafts under the explanation, and the
    // three buttons in order with Return on Keep Drafts and Escape on Cancel.
    static AlertRequest unsavedDraftsAlert(const QString& message, const QStringList& names);

    bool isAlertOpen() const { return m_alertOpen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SnippetsCloseGuard(QWidget* window, SnippetsWindowModel& model);

    // Whether the close event may go on to the window.
    bool shouldClose();
    void answer(int button);
    void windowWillClose();

    QPointer<QWidget> m_window;
    SnippetsWindowModel& m_model;
    bool m_alertOpen = false;
    bool m_closingAfterAnswer = false;
};
