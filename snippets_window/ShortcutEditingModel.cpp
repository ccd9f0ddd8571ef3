/*
 * Keeps the ID of the snippet that records and the latest refusal, and filters shortcut writes
 * before they reach the snippet. A caller writes through a Binding, whose setter leads to
 * applyShortcut. A write that passes the checks goes on to the underlying setter, while a
 * combination found on another snippet becomes a rejection that is also announced.
 */
#include "snippets_window/ShortcutEditingModel.h"

#include <QPointer>

ShortcutEditingModel::ShortcutEditingModel(SnippetsProvider snippets, Announce announce, QObject* parent)
    : QObject(parent), m_snippets(std::move(snippets)), m_announce(std::move(announce)) {}

void ShortcutEditingModel::setRecordingID(const std::optional<QUuid>& id) {
    if (m_recordingID == id)
        return;
    m_recordingID = id;
    emit recordingIDChanged();
}

void ShortcutEditingModel::setRejection(const std::optional<Rejection>& rejection) {
    if (m_rejection == rejection)
        return;
    m_rejection = rejection;
    emit rejectionChanged();
}

std::optional<QString> ShortcutEditingModel::rejectionMessage(const QUuid& id) const {
    if (m_rejection && m_rejection->id == id)
        return m_rejection->message;
    return std::nullopt;
}

void ShortcutEditingModel::stopRecording(const QUuid& id) {
    // A row that closes late must not end a recording that has since moved to another snippet.
    if (m_recordingID == id)
        setRecordingID(std::nullopt);
}

void ShortcutEditingModel::refuseShortcut(const QUuid& id, const QString& sentence) {
    setRejection(Rejection{id, sentence});
    m_announce(sentence);
}

ShortcutEditingModel::Binding ShortcutEditingModel::binding(Binding underlying, bool editable) {
    const QPointer<ShortcutEditingModel> model(this);
    return {underlying.get, [model, underlying, editable](const Snippet& newValue) {
                if (model)
                    model->applyShortcut(newValue, underlying, editable);
            }};
}

void ShortcutEditingModel::applyShortcut(const Snippet& newValue, const Binding& underlying, bool editable) {
    if (!editable)
        return;
    const Snippet current = underlying.get();
    if (newValue.id != current.id)
        return;
    if (m_recordingID && *m_recordingID != current.id)
        return;
    // A clear needs no recording, but a new combination is taken only while this very snippet
    // records.
    const bool isClear = !newValue.keyCode && !newValue.modifiers;
    if (!isClear && m_recordingID != current.id)
        return;
    // Starts from the current value and takes over the two shortcut fields alone, so an old copy
    // in `newValue` cannot overwrite the name or the text.
    Snippet candidate = current;
    candidate.keyCode = newValue.keyCode;
    candidate.modifiers = newValue.modifiers;
    if (candidate.shortcutValidationMessage())
        return;
    if (candidate.keyCode) {
        for (const Snippet& other : m_snippets()) {
            if (other.id == candidate.id || other.keyCode != candidate.keyCode ||
                other.modifiers != candidate.modifiers)
                continue;
            const QString message =
                Snippet::shortcutDisplayString(*candidate.keyCode, candidate.modifiers.value_or(0)) +
                QStringLiteral(", ") + other.displayLabel() +
                QStringLiteral(": Shortcut has already been assigned.");
            setRejection(Rejection{candidate.id, message});
            m_announce(message);
            return;
        }
    }
    // An accepted write also drops the last rejection, whichever snippet it named, before the
    // setter's own listeners run.
    setRejection(std::nullopt);
    underlying.set(candidate);
}
