#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// Undo and redo stacks of closure steps. Steps belong to a target so that an owner can drop its own steps.
// A step run by undo() registers its inverse, which lands on the redo stack, and the other way round.
// Steps registered outside an explicit group form a group of their own; a group is undone as one.
class UndoManager : public QObject {
    Q_OBJECT
public:
    using Step = std::function<void()>;

    explicit UndoManager(QObject* parent = nullptr);

    void registerUndo(const void* target, Step step);
    // As above; the target's steps also leave both stacks when the target is destroyed.
    void registerUndo(QObject* target, Step step);

    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const { return m_groupingLevel; }

    // Names the open group, or else the newest group that registrations would go to.
    void setActionName(const QString& name);
    QString undoActionName() const;
    QString redoActionName() const;

    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();
    bool isUndoing() const { return m_undoing; }
    bool isRedoing() const { return m_redoing; }

    void removeAllActions();
    void removeAllActions(const void* target);

signals:
    // Anything the Undo and Redo commands show may have changed: availability or action names.
    void changed();
    // A group of new steps was closed (a step registered outside a group is a group of its own).
    void didCloseUndoGroup();
    void didUndoChange();
    void didRedoChange();

private:
    struct TargetedStep {
        const void* target;
        Step step;
    };
    struct Group {
        std::vector<TargetedStep> steps;
        QString actionName;
    };

    void run(std::vector<Group>& from, bool& runningFlag);
    void openGroup(QString actionName);
    void closeGroup();
    void notifyChanged();

    std::vector<Group> m_undoStack;
    std::vector<Group> m_redoStack;
    std::optional<Group> m_openGroup;
    int m_groupingLevel = 0;
    bool m_undoing = false;
    bool m_redoing = false;
    QSet<const QObject*> m_watchedTargets;
};

// Sets the action name to the given text, or to the empty text when there is none.
void setLocalizedActionName(UndoManager& manager, const std::optional<QString>& name);
