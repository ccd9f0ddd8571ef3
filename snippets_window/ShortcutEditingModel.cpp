#include "snippets_window/ShortcutEditingModel.h"

ShortcutEditingModel::ShortcutEditingModel(SnippetsProvider snippets, Announce announce, QObject* parent)
    : QObject(parent), m_snippets(std::move(snippets)), m_announce(std::move(announce)) {}

void ShortcutEditingModel::setRecordingID(const std::optional<QUuid>& id) {
    m_recordingID = id;
    emit recordingIDChanged();
}

void ShortcutEditingModel::setRejection(const std::optional<Rejection>& rejection) {
    m_rejection = rejection;
    emit rejectionChanged();
}

std::optional<QString> ShortcutEditingModel::rejectionMessage(const QUuid& id) const {
    if (m_rejection && m_rejection->id == id)
        return m_rejection->message;
    return std::nullopt;
}

void ShortcutEditingModel::stopRecording(const QUuid& id) {
    if (m_recordingID == id)
        setRecordingID(std::nullopt);
}

ShortcutEditingModel::Binding ShortcutEditingModel::binding(Binding underlying, bool editable) {
    return {underlying.get, [](const Snippet&) {}};
    Q_UNUSED(editable);
}

void ShortcutEditingModel::applyShortcut(const Snippet& newValue, const Binding& underlying, bool editable) {
    Q_UNUSED(newValue);
    Q_UNUSED(underlying);
    Q_UNUSED(editable);
}
