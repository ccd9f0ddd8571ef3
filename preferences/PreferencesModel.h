#pragma once

#include "hotkeys/ShortcutError.h"
#include "library/Snippet.h"
#include "platform/desktop/LoginItemService.h"
#include "preferences/PreferenceValues.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class StatusCenter;

// The program's preferences for the whole process. Every assignment of `values` is applied: a changed
// window or Quick Picker shortcut is registered (and put back, with an announced message, when it cannot
// be), the snippet hot keys are registered again, the values are saved and the menu icon follows
// `showMenuIcon`. Also wraps the login item.
class PreferencesModel : public QObject {
    Q_OBJECT
public:
    using RegisterShortcut =
        std::function<std::optional<ShortcutError>(const std::optional<WindowShortcut>&)>;

    static inline const QString defaultsKey = QStringLiteral("preferences");
    static inline const QString shortcutsMustDifferMessage =
        QStringLiteral("The Quick Picker and Snippets window shortcuts must be different.");
    static inline const QString saveFailureMessage =
        QStringLiteral("Your preferences couldn't be saved, so the ones saved before are kept.");

    // Starts with `values` (its restore delay normalised) and inert operations: nothing is saved or
    // registered, announced, the snippets are none. Reads the login status once.
    explicit PreferencesModel(const PreferenceValues& values = {},
                              LoginItemService login = LoginItemService::inactive(),
                              QObject* parent = nullptr);

    // The user-defaults file ("~/.config/Keyquill/Keyquill.conf").
    static QString userDefaultsPath();
    // The values stored in the settings file at `path`, restore delay normalised; the defaults when nothing
    // readable is stored there.
    static PreferenceValues loadValues(const QString& path);
    // False for a FIFO, a folder or a device at `path`: reading one could wait for ever.
    static bool isUsableSettingsFile(const QString& path);
    // Stores the values; when that fails, what was stored stays and `board` says so in `lastError`.
    static void saveValues(const QString& path, StatusCenter& board, const PreferenceValues& values);

    const PreferenceValues& values() const { return m_values; }
    // Every assignment applies the change, also one that changes nothing.
    void setValues(const PreferenceValues& values);
    bool menuIconInserted() const { return m_menuIconInserted; }
    LoginItemService::Status loginStatus() const { return m_loginStatus; }
    const std::optional<QString>& loginError() const { return m_loginError; }
    // Announces a new text that differs from the one before; clearing never announces.
    void setLoginError(const std::optional<QString>& error);
    const std::optional<QString>& shortcutError() const { return m_shortcutError; }
    void setShortcutError(const std::optional<QString>& error);
    bool revertingShortcut() const { return m_revertingShortcut; }

    // At launch: registers both shortcuts as stored, keeping a refused one in the values, then the
    // snippet hot keys.
    void registerAllShortcuts();
    std::optional<ShortcutError> validateShortcuts(bool isQuickPicker) const;
    // Brings the menu icon back in line with `showMenuIcon` when a window appears.
    void syncMenuIcon();
    void refreshLoginStatus();
    void setLoginEnabled(bool enabled);

    // Replaceable operations.
    std::function<void(const QString&)> announce;
    LoginItemService login;
    std::function<void(const PreferenceValues&)> save = [](const PreferenceValues&) {};
    RegisterShortcut registerShortcut = [](const std::optional<WindowShortcut>&) {
        return std::optional<ShortcutError>();
    };
    RegisterShortcut registerQuickPickerShortcut = [](const std::optional<WindowShortcut>&) {
        return std::optional<ShortcutError>();
    };
    std::function<QList<Snippet>()> snippets = [] { return QList<Snippet>(); };
    std::function<void()> updateSnippetRegistrations = [] {};

signals:
    void valuesChanged();
    void menuIconInsertedChanged();
    void loginStatusChanged();
    void loginErrorChanged();
    void shortcutErrorChanged();

private:
    void applyChange(const PreferenceValues& old);
    void changeShortcut(std::optional<WindowShortcut> PreferenceValues::*field,
                        const std::optional<WindowShortcut>& previous, bool isQuickPicker,
                        const RegisterShortcut& registration);
    void setMenuIconInserted(bool inserted);
    void announceIfChanged(const std::optional<QString>& before, const std::optional<QString>& after);

    PreferenceValues m_values;
    bool m_menuIconInserted = true;
    LoginItemService::Status m_loginStatus = LoginItemService::Status::notRegistered;
    std::optional<QString> m_loginError;
    std::optional<QString> m_shortcutError;
    bool m_revertingShortcut = false;
};
