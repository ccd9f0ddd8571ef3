#pragma once

#include "platform/ScheduledTask.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

class QPlainTextEdit;
class Scheduler;
class SnippetsWindowModel;
class WindowRegistry;

// An invisible marker behind the editor that, after a restore, moves the keyboard focus into the editor
// once the editor shows the restored text: it looks every 10 ms and gives up after 10 s. It acts only in the
// Snippets window that `windows` know.
class RestoreEditorFocus : public QWidget {
    Q_OBJECT
public:
    static constexpr double pollInterval = 0.01;
    static constexpr double giveUpAfter = 10.0;

    RestoreEditorFocus(SnippetsWindowModel& model, const WindowRegistry& windows, Scheduler& scheduler,
                       QWidget* parent = nullptr);

    void setSnippetID(const QUuid& id);
    const QUuid& snippetID() const { return m_snippetID; }
    bool focusScheduled() const { return m_focusScheduled; }
    void scheduleFocus();

    // The first editable, shown plain-text editor under `root` whose text is `text`, depth first.
    static QPlainTextEdit* findEditor(QWidget& root, const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool windowMatches() const;
    void poll(double deadline);
    void finish();

    QPointer<SnippetsWindowModel> m_model;
    const WindowRegistry& m_windows;
    Scheduler& m_scheduler;
    QUuid m_snippetID;
    bool m_focusScheduled = false;
    ScheduledTask m_task;
};
