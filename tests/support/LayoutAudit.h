#pragma once

#include <QStringList>
#include <QtGlobal>

class QWidget;

// Looks at a window in one state the way a user would: a text that does not fit its widget (a field's prompt
// included), a wrapped text floating in a hole far taller than its lines, widgets drawn over each other, and
// Qt warnings printed meanwhile. Construct it before the window state is shown: it
// records every Qt warning and critical message until it is destroyed (and passes them on to the handler
// before it).
class LayoutAudit {
public:
    LayoutAudit();
    ~LayoutAudit();
    LayoutAudit(const LayoutAudit&) = delete;
    LayoutAudit& operator=(const LayoutAudit&) = delete;

    // One readable line per problem among the window's visible widgets once the window has settled, plus
    // every warning recorded since construction or the last call; an empty list when the window state is
    // sound.
    QStringList problems(QWidget* window);

    // Lets every layout of the window hear of the latest change. A layout learns that a child's size changed
    // on the next turn of the event loop, so a change climbs one level of nesting a turn: as many turns as
    // the window is deep lay it out as it stays on screen.
    static void settle(QWidget* window);

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QtMessageHandler m_previousHandler;
    LayoutAudit* m_outerAudit;
    QStringList m_warnings;
};
