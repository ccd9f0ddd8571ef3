#pragma once

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QStringList>

// Reads what another program shows, as a screen reader would, from the widgets its Qt publishes over AT-SPI
// on the accessibility bus (see AccessibilityBusService).
class AccessibilityTreeReader {
public:
    AccessibilityTreeReader(const QDBusConnection& bus, qint64 processId);

    // For each of the program's top-level windows, the accessible names of the window and everything in it.
    QList<QStringList> windowTexts() const;
    // Presses the button named `buttonName` in the program's windows titled `windowTitle`, as a screen reader
    // user would, whichever window has the keyboard. False while no such button is shown.
    bool pressButton(const QString& windowTitle, const QString& buttonName) const;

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

    QDBusConnection m_bus;
    qint64 m_processId;
};
