#pragma once

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QStringList>

// Reads what another program shows, as a screen reader would, from the widgets its Qt publishes over AT-SPI
// on the accessibility bus (see AccessibilityBusService).
class AccessibilityTreeReader {
public:
    // An object of the program that offers actions.
    struct ActionTarget {
        QString service;
        QString path;
        int actionCount = 0;
    };

    AccessibilityTreeReader(const QDBusConnection& bus, qint64 processId);

    // For each of the program's top-level windows, the accessible names of the window and everything in it.
    QList<QStringList> windowTexts() const;
    // Presses the button named `buttonName` in the program's windows titled `windowTitle`, as a screen reader
    // user would, whichever window has the keyboard. False while no such button is shown.
    bool pressButton(const QString& windowTitle, const QString& buttonName) const;
    // The objects that offer actions in the program's windows, in tree order, leaving out the windows with
    // these titles.
    QList<ActionTarget> actionTargets(const QStringList& skippedWindowTitles) const;
    // Asks the target for its action number `action` without waiting for the answer: an action that opens a
    // modal dialog answers only once the dialog has closed.
    void startAction(const ActionTarget& target, int action) const;

private:
    struct Node {
        QString service;
        QString path;
    };

    QList<Node> applicationRoots() const;
    QList<Node> children(const Node& node) const;
    QString name(const Node& node) const;
    void collectNames(const Node& node, QStringList& names) const;
    bool pressFirstNamed(const Node& node, const QString& buttonName, int& visited) const;
    void collectActionTargets(const Node& node, QList<ActionTarget>& targets, int& visited) const;

    QDBusConnection m_bus;
    qint64 m_processId;
};
