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

private:
    struct Node {
        QString service;
        QString path;
    };

    QList<Node> applicationRoots() const;
    QList<Node> children(const Node& node) const;
    QString name(const Node& node) const;
    void collectNames(const Node& node, QStringList& names) const;

    QDBusConnection m_bus;
    qint64 m_processId;
};
