/*
 * Keeps the current preferences and turns each assignment into effects through replaceable
 * callbacks; static functions read and write the settings file. setValues stores and signals
 * first, then applyChange compares old with new, registers changed shortcuts, saves, and lastly
 * moves the menu icon. A refused shortcut is put back by a nested setValues, which
 * m_revertingShortcut keeps from being applied in turn. Error texts pass through setters that
 * signal each time but announce only a new text. The callbacks start out inert, so they have to be
 * installed before registerAllShortcuts or an assignment that should reach the system.
 */
#include "preferences/PreferencesModel.h"

#include "hotkeys/ShortcutHotKey.h"
#include "library/StatusCenter.h"
#include "platform/HotKeyBackend.h"

#include <QFileInfo>
#include <QSettings>
#include <algorithm>

PreferencesModel::PreferencesModel(const PreferenceValues& values, LoginItemService login, QObject* parent)
    : QObject(parent), announce([](const QString&) {}), login(std::move(login)), m_values(values) {
    m_values.restoreDelay = PreferenceValues::normalizedRestoreDelay(m_values.restoreDelay);
    // In this body `login` is the moved-from parameter, so the status is read through a method,
    // where the name means the member.
    refreshLoginStatus();
}

QString PreferencesModel::userDefaultsPath() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Keyquill"),
                     QStringLiteral("Keyquill"))
        .fileName();
}

bool PreferencesModel::isUsableSettingsFile(const QString& path) {
    const QFileInfo file(path);
    // A missing file counts as usable, so that the first save can create it.
    return !file.exists() || file.isFile();
}

PreferenceValues PreferencesModel::loadValues(const QString& path) {
    std::optional<PreferenceValues> values;
    if (isUsableSettingsFile(path)) {
        const QSettings settings(path, QSettings::IniFormat);
        const QVariant stored = settings.value(defaultsKey);
        if (stored.isValid())
            values = PreferenceValues::decode(stored.toByteArray());
    }
    PreferenceValues loaded = values.value_or(PreferenceValues());
    loaded.restoreDelay = PreferenceValues::normalizedRestoreDelay(loaded.restoreDelay);
    return loaded;
}

void PreferencesModel::saveValues(const QString& path, StatusCenter& board, const PreferenceValues& values) {
    // A settings object of its own each time: its status then tells about this write alone.
    bool saved = false;
    if (isUsableSettingsFile(path)) {
        QSettings settings(path, QSettings::IniFormat);
        // Stored as text rather than bytes: an INI file would wrap a QByteArray in
        // @ByteArray(...), and toByteArray in loadValues turns the string back into the same
        // UTF-8.
        settings.setValue(defaultsKey, QString::fromUtf8(values.encode()));
        // setValue only changes memory. Without this the status could be read before the file had
        // been written.
        settings.sync();
        saved = settings.status() == QSettings::NoError;
    }
    if (!saved) {
        if (board.lastError() != saveFailureMessage)
            board.setLastError(saveFailureMessage);
    } else if (board.lastError() == saveFailureMessage) {
        // Only this function's own message is withdrawn after a good save; another error on the
        // board stays.
        board.setLastError(std::nullopt);
    }
}

void PreferencesModel::setValues(const PreferenceValues& values) {
    const PreferenceValues old = m_values;
    m_values = values;
    emit valuesChanged();
    // While a refused shortcut is put back, this call only stores and signals; the outer
    // applyChange is still running and does the saving.
    if (!m_revertingShortcut)
        applyChange(old);
}

void PreferencesModel::applyChange(const PreferenceValues& old) {
    if (m_values.windowShortcut != old.windowShortcut)
        changeShortcut(&PreferenceValues::windowShortcut, old.windowShortcut, false, registerShortcut);
    if (m_values.quickPickerShortcut != old.quickPickerShortcut)
        changeShortcut(&PreferenceValues::quickPickerShortcut, old.quickPickerShortcut, true,
                       registerQuickPickerShortcut);
    // Comes after both shortcuts, so that a refused one has already been replaced in m_values and
    // is not what gets saved.
    save(m_values);
    if (m_values.showMenuIcon != old.showMenuIcon && m_menuIconInserted != m_values.showMenuIcon)
        setMenuIconInserted(m_values.showMenuIcon);
}

void PreferencesModel::changeShortcut(std::optional<WindowShortcut> PreferenceValues::*field,
                                      const std::optional<WindowShortcut>& previous, bool isQuickPicker,
                                      const RegisterShortcut& registration) {
    // Clearing first also lets the same refusal be announced twice in a row, because
    // announceIfChanged then compares the text with nothing.
    setShortcutError(std::nullopt);
    std::optional<ShortcutError> error = validateShortcuts(isQuickPicker);
    if (!error)
        error = registration(m_values.*field);
    if (error) {
        // The previous shortcut worked before; if it no longer does, there is nothing better to go back to.
        registration(previous);
        PreferenceValues restored = m_values;
        restored.*field = previous;
        m_revertingShortcut = true;
        setValues(restored);
        m_revertingShortcut = false;
        setShortcutError(error->description);
    }
    updateSnippetRegistrations();
}

std::optional<ShortcutError> PreferencesModel::validateShortcuts(bool isQuickPicker) const {
    const std::optional<WindowShortcut>& quickPicker = m_values.quickPickerShortcut;
    if (!quickPicker)
        return std::nullopt;
    const QString domain = QStringLiteral("QuickPickerShortcut");
    // quickPicker holds a value here, so an absent window shortcut does not count as equal.
    if (m_values.windowShortcut == quickPicker)
        return ShortcutError{domain, HotKeyBackend::Outcome::taken, shortcutsMustDifferMessage};
    // Snippets are checked only when the Quick Picker shortcut itself is changing; a window change
    // and the launch pass false.
    if (isQuickPicker) {
        const QList<Snippet> library = snippets();
        const bool taken = std::any_of(library.begin(), library.end(), [&](const Snippet& snippet) {
            return snippet.keyCode == quickPicker->keyCode && snippet.modifiers == quickPicker->modifiers;
        });
        if (taken)
            return ShortcutError{domain, HotKeyBackend::Outcome::taken,
                                 ShortcutHotKey::registrationFailureMessage(quickPicker->keyCode,
                                                                            quickPicker->modifiers, library,
                                                                            QStringLiteral("Quick Picker"))};
    }
    return std::nullopt;
}

void PreferencesModel::registerAllShortcuts() {
    setShortcutError(std::nullopt);
    if (const std::optional<ShortcutError> error = registerShortcut(m_values.windowShortcut))
        setShortcutError(error->description);
    std::optional<ShortcutError> error = validateShortcuts(false);
    if (!error)
        error = registerQuickPickerShortcut(m_values.quickPickerShortcut);
    if (error)
        setShortcutError(error->description);
    updateSnippetRegistrations();
}

void PreferencesModel::syncMenuIcon() {
    // m_menuIconInserted starts as true, so with showMenuIcon stored as false the first call sets
    // it to false and signals.
    if (m_menuIconInserted != m_values.showMenuIcon)
        setMenuIconInserted(m_values.showMenuIcon);
}

void PreferencesModel::setMenuIconInserted(bool inserted) {
    m_menuIconInserted = inserted;
    emit menuIconInsertedChanged();
}

void PreferencesModel::refreshLoginStatus() {
    const LoginItemService::Status status = login.status();
    if (status == m_loginStatus)
        return;
    m_loginStatus = status;
    emit loginStatusChanged();
}

void PreferencesModel::setLoginEnabled(bool enabled) {
    setLoginError(std::nullopt);
    if (const std::optional<QString> error = login.setEnabled(enabled))
        setLoginError(error);
    // Asked again after success and failure alike, since the status comes from the service and not
    // from `enabled`.
    refreshLoginStatus();
}

void PreferencesModel::setLoginError(const std::optional<QString>& error) {
    const std::optional<QString> before = m_loginError;
    m_loginError = error;
    emit loginErrorChanged();
    announceIfChanged(before, m_loginError);
}

void PreferencesModel::setShortcutError(const std::optional<QString>& error) {
    const std::optional<QString> before = m_shortcutError;
    m_shortcutError = error;
    emit shortcutErrorChanged();
    announceIfChanged(before, m_shortcutError);
}

void PreferencesModel::announceIfChanged(const std::optional<QString>& before,
                                         const std::optional<QString>& after) {
    if (after && after != before)
        announce(*after);
}
