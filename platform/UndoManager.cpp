#include "platform/UndoManager.h"

#include <QtGlobal>
#include <algorithm>

UndoManager::UndoManager(QObject* parent) : QObject(parent) {}

void UndoManager::registerUndo(const void* target, Step step) {
    // A fresh change makes the undone future unreachable; inverses recorded by undo or redo do not.
    if (!m_undoing && !m_redoing)
        m_redoStack.clear();
    TargetedStep targeted{target, std::move(step)};
    if (m_openGroup)
        m_openGroup->steps.push_back(std::move(targeted));
    else
        m_undoStack.push_back(Group{{std::move(targeted)}, QString()});
    notifyChanged();
    if (!m_openGroup && !m_undoing && !m_redoing)
        emit didCloseUndoGroup();
}

void UndoManager::registerUndo(QObject* target, Step step) {
    if (target && !m_watchedTargets.contains(target)) {
        m_watchedTargets.insert(target);
        // A step must never run against a destroyed object.
        connect(target, &QObject::destroyed, this, [this, target] {
            m_watchedTargets.remove(target);
            removeAllActions(static_cast<const void*>(target));
        });
    }
    registerUndo(static_cast<const void*>(target), std::move(step));
}

void UndoManager::beginUndoGrouping() {
    openGroup(QString());
}

void UndoManager::endUndoGrouping() {
    // The group that collects inverses during undo or redo is closed by undo() or redo() alone.
    const int implicitLevels = (m_undoing || m_redoing) ? 1 : 0;
    if (m_groupingLevel <= implicitLevels)
        return; // an unmatched end would close a group its caller does not own
    closeGroup();
}

void UndoManager::setActionName(const QString& name) {
    if (m_openGroup)
        m_openGroup->actionName = name;
    else if (!m_undoStack.empty())
        m_undoStack.back().actionName = name;
    else
        return;
    notifyChanged();
}

QString UndoManager::undoActionName() const {
    return m_undoStack.empty() ? QString() : m_undoStack.back().actionName;
}

QString UndoManager::redoActionName() const {
    return m_redoStack.empty() ? QString() : m_redoStack.back().actionName;
}

bool UndoManager::canUndo() const {
    return m_groupingLevel == 0 && !m_undoStack.empty();
}

bool UndoManager::canRedo() const {
    return m_groupingLevel == 0 && !m_redoStack.empty();
}

void UndoManager::undo() {
    run(m_undoStack, m_undoing);
}

void UndoManager::redo() {
    run(m_redoStack, m_redoing);
}

void UndoManager::run(std::vector<Group>& from, bool& runningFlag) {
    if (m_groupingLevel > 0 || from.empty())
        return;
    const Group group = std::move(from.back());
    from.pop_back();
    runningFlag = true;
    // The inverses form one group that keeps the name unless a step renames it.
    openGroup(group.actionName);
    for (auto step = group.steps.rbegin(); step != group.steps.rend(); ++step)
        step->step();
    closeGroup();
    runningFlag = false;
    emit changed();
    if (&runningFlag == &m_undoing)
        emit didUndoChange();
    else
        emit didRedoChange();
}

void UndoManager::openGroup(QString actionName) {
    if (m_groupingLevel++ == 0)
        m_openGroup = Group{{}, std::move(actionName)};
}

void UndoManager::closeGroup() {
    if (--m_groupingLevel > 0)
        return;
    Group group = std::move(*m_openGroup);
    m_openGroup.reset();
    if (!group.steps.empty())
        (m_undoing ? m_redoStack : m_undoStack).push_back(std::move(group));
    notifyChanged();
    if (!m_undoing && !m_redoing)
        emit didCloseUndoGroup();
}

void UndoManager::removeAllActions() {
    m_undoStack.clear();
    m_redoStack.clear();
    if (m_openGroup)
        m_openGroup->steps.clear();
    notifyChanged();
}

void UndoManager::removeAllActions(const void* target) {
    bool removed = false;
    const auto strip = [&](Group& group) {
        removed |=
            std::erase_if(group.steps, [&](const TargetedStep& step) { return step.target == target; }) > 0;
    };
    for (std::vector<Group>* stack : {&m_undoStack, &m_redoStack}) {
        std::ranges::for_each(*stack, strip);
        std::erase_if(*stack, [](const Group& group) { return group.steps.empty(); });
    }
    // The open group stays open, even when emptied, so that its end call still matches.
    if (m_openGroup)
        strip(*m_openGroup);
    if (removed)
        notifyChanged();
}

void UndoManager::notifyChanged() {
    // undo() and redo() announce their outcome once, when they finish.
    if (!m_undoing && !m_redoing)
        emit changed();
}

void setLocalizedActionName(UndoManager& manager, const std::optional<QString>& name) {
    manager.setActionName(name.value_or(QString()));
}
