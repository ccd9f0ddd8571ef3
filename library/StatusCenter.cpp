/*
 * Holds the shared status values and signals each one that is set. The setters store and emit
 * without comparing, so setting an equal value still wakes the listeners; refreshPermission()
 * compares first. Only the permission comes from outside, through the check given at construction,
 * which has to be callable because the constructor already runs it.
 */
#include "library/StatusCenter.h"

StatusCenter::StatusCenter(std::function<bool()> permissionCheck)
    : m_permissionCheck(std::move(permissionCheck)), m_accessibilityGranted(m_permissionCheck()) {}

QUrl StatusCenter::accessibilitySettingsURL() {
    // Linux has no privacy pane for this: the link opens Help at its troubleshooting topic.
    static const QUrl url(QStringLiteral("keyquill-help:troubleshooting"));
    return url;
}

// The copy-only message is tested apart from the change: setAccessibilityGranted(true) may have
// run earlier, and the hint must still go once permission is there.
void StatusCenter::refreshPermission() {
    const bool granted = m_permissionCheck();
    if (granted != m_accessibilityGranted)
        setAccessibilityGranted(granted);
    if (granted && m_copyOnlyMessage)
        setCopyOnlyMessage(std::nullopt);
}

void StatusCenter::setAccessibilityGranted(bool granted) {
    m_accessibilityGranted = granted;
    emit accessibilityGrantedChanged();
}

void StatusCenter::setConflictedSnippetIDs(const QSet<QUuid>& ids) {
    m_conflictedSnippetIDs = ids;
    emit conflictedSnippetIDsChanged();
}

void StatusCenter::setDuplicateShortcutIDs(const QSet<QUuid>& ids) {
    m_duplicateShortcutIDs = ids;
    emit duplicateShortcutIDsChanged();
}

void StatusCenter::setInvalidShortcutIDs(const QSet<QUuid>& ids) {
    m_invalidShortcutIDs = ids;
    emit invalidShortcutIDsChanged();
}

void StatusCenter::setRegistrationErrorCode(qint64 code) {
    m_registrationErrorCode = code;
    emit registrationErrorCodeChanged();
}

void StatusCenter::setLastError(const std::optional<QString>& text) {
    m_lastError = text;
    emit lastErrorChanged();
}

void StatusCenter::setPasteError(const std::optional<QString>& text) {
    m_pasteError = text;
    emit pasteErrorChanged();
}

void StatusCenter::setCopyOnlyMessage(const std::optional<QString>& text) {
    m_copyOnlyMessage = text;
    emit copyOnlyMessageChanged();
}
