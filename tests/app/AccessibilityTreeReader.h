#pragma once

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Reads what another program shows, as a screen reader would, from the widgets its Qt publishes over AT-SPI
// on the accessibility bus (see AccessibilityBusService).
class AccessibilityTreeReader {
public:
    struct Node {
        QString service;
        QString path;
        bool isNull() const { return path.isEmpty(); }
    };

    // An object of the program that offers actions.
    struct ActionTarget {
        QString service;
        QString path;
        int actionCount = 0;
    };

    AccessibilityTreeReader(const QDBusConnection& bus, qint64 processId);

    // The program's registrations on the bus: one for each bridge that publishes its windows.
    int registrationCount() const { return static_cast<int>(applicationRoots().size()); }
    // The program's top-level windows.
    QList<Node> windows() const;
    QList<Node> children(const Node& node) const;
    QString name(const Node& node) const;
    QString description(const Node& node) const;
    QString roleName(const Node& node) const;
    bool isChecked(const Node& node) const;
    bool isShowing(const Node& node) const;
    bool isFocused(const Node& node) const;
    bool isSelectable(const Node& node) const;
    bool isSelected(const Node& node) const;
    // The number of children the node reports, and its child at an index, asked for one by one as readers
    // walk a list or a table (a null node where it has none).
    int childCount(const Node& node) const;
    Node childAtIndex(const Node& node, int index) const;
    // The nodes at or below `node` with this role, depth first.
    QList<Node> findAll(const Node& node, const QString& roleName) const;
    // A table's size, and its cells and headers as a reader asks for them (null nodes where it has none).
    int rowCount(const Node& table) const;
    int columnCount(const Node& table) const;
    Node cellAt(const Node& table, int row, int column) const;
    Node rowHeader(const Node& table, int row) const;
    Node columnHeader(const Node& table, int column) const;
    // The first node at or below `node`, depth first, with this name (and role, when one is given).
    Node find(const Node& node, const QString& name, const QString& roleName = {}) const;
    // The same in the window titled `windowTitle` (in any window for an empty title); a null node while there
    // is none.
    Node findInWindow(const QString& windowTitle, const QString& name, const QString& roleName = {}) const;
    // Every node below `node` as "role: name (description)" lines, indented by depth; for failure messages.
    QString dump(const Node& node) const;
    QString dumpAll() const;
    // Does the node's action of this name ("Press", "Toggle", "ShowMenu"), as a screen reader would.
    bool doAction(const Node& node, const QString& actionName) const;
    // Replaces a text field's text through its editable text, as a reader's typing does.
    bool setText(const Node& node, const QString& text) const;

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
    QList<Node> applicationRoots() const;
    QVariant property(const Node& node, const QString& interface, const QString& name) const;
    QList<uint> states(const Node& node) const;
    void dump(const Node& node, int depth, QString& out, int& visited) const;
    void findAll(const Node& node, const QString& roleName, QList<Node>& found, int& visited) const;
    // The node a call answers with, null when it answers with none.
    Node nodeReply(const Node& node, const QString& interface, const QString& method,
                   const QVariantList& arguments) const;
    Node find(const Node& node, const QString& name, const QString& roleName, int& visited) const;
    void collectNames(const Node& node, QStringList& names) const;
    bool pressFirstNamed(const Node& node, const QString& buttonName, int& visited) const;
    void collectActionTargets(const Node& node, QList<ActionTarget>& targets, int& visited) const;

    QDBusConnection m_bus;
    qint64 m_processId;
};
