#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>

// The program-wide board of state that many places show and few places set. Nothing here is stored.
class StatusCenter : public QObject {
    Q_OBJECT
public:
    // The paste permission is read now: it cannot change while the X display lives, so nothing polls it.
    explicit StatusCenter(std::function<bool()> permissionCheck);

    // Where the copy-only hint and the menu send people to turn paste permission on.
    static QUrl accessibilitySettingsURL();

    bool accessibilityGranted() const { return m_accessibilityGranted; }
    void setAccessibilityGranted(bool granted);
    const QSet<QUuid>& conflictedSnippetIDs() const { return m_conflictedSnippetIDs; }
    void setConflictedSnippetIDs(const QSet<QUuid>& ids);
    const QSet<QUuid>& duplicateShortcutIDs() const { return m_duplicateShortcutIDs; }
    void setDuplicateShortcutIDs(const QSet<QUuid>& ids);
    const QSet<QUuid>& invalidShortcutIDs() const { return m_invalidShortcutIDs; }
    void setInvalidShortcutIDs(const QSet<QUuid>& ids);
    qint64 registrationErrorCode() const { return m_registrationErrorCode; }
    void setRegistrationErrorCode(qint64 code);
    const std::optional<QString>& lastError() const { return m_lastError; }
    void setLastError(const std::optional<QString>& text);
    const std::optional<QString>& pasteError() const { return m_pasteError; }
    void setPasteError(const std::optional<QString>& text);
    const std::optional<QString>& copyOnlyMessage() const { return m_copyOnlyMessage; }
    void setCopyOnlyMessage(const std::optional<QString>& text);

    // Reads the permission again and publishes a change.
    void refreshPermission();

signals:
    void accessibilityGrantedChanged();
    void conflictedSnippetIDsChanged();
    void duplicateShortcutIDsChanged();
    void invalidShortcutIDsChanged();
    void registrationErrorCodeChanged();
    void lastErrorChanged();
    void pasteErrorChanged();
    void copyOnlyMessageChanged();

private:
    std::function<bool()> m_permissionCheck;
    bool m_accessibilityGranted;
    QSet<QUuid> m_conflictedSnippetIDs;
    QSet<QUuid> m_duplicateShortcutIDs;
    QSet<QUuid> m_invalidShortcutIDs;
    qint64 m_registrationErrorCode = 0;
    std::optional<QString> m_lastError;
    std::optional<QString> m_pasteError;
    std::optional<QString> m_copyOnlyMessage;
};
