#pragma once

#include "platform/desktop/LoginItemService.h"
#include "platform/ui/AlertPresenter.h"
#include "settings_window/SettingsPane.h"

#include <QWidget>
#include <array>
#include <functional>

class AccessibilityAnnouncer;
class AppUpdater;
class HistorySettingsSection;
class HotKeyManager;
class PreferencesModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class WindowShortcutRecorder;

// The General, Pasting and Shortcuts panes of the settings window. Every control reads the preferences'
// values and writes them back through the model, which applies, registers and saves each change.
class PreferencesView : public QWidget {
    Q_OBJECT
public:
    static inline const QString privacyNoteBase =
        QStringLiteral("Saved only on this computer. Keyquill makes no network connections. Pasting and "
                       "copying put snippets on the clipboard, and exported files aren't encrypted.");
    static inline const QString hideIconTitle = QStringLiteral("Hide the tray icon?");
    static inline const QString hideIconMessage = QStringLiteral(
        "To bring it back, open Keyquill from your applications menu, then turn on Show icon in tray in "
        "Settings.");
    static constexpr std::array<double, 4> restoreDelays{0.2, 0.35, 0.5, 1.0};

    // The note under the General pane; it names the update checks when the program has an updater.
    static QString privacyNote(bool updaterInstalled);
    // On while the login item is enabled or waits for approval.
    static bool loginToggleIsOn(LoginItemService::Status status);
    // "0.35 s" in the current locale's number format.
    static QString restoreDelayLabel(double seconds);

    // `pane` is general, pasting or shortcuts (any other pane shows the Shortcuts form). The General pane
    // shows `history` between its Startup and Tray sections; the Shortcuts pane records through
    // `hotKeys`, and its recorders tell readers through `announcer` when they start.
    PreferencesView(SettingsPane pane, PreferencesModel& model, AppUpdater& updater, HotKeyManager& hotKeys,
                    AlertPresenter& alerts, AccessibilityAnnouncer* announcer = nullptr,
                    HistorySettingsSection* history = nullptr, QWidget* parent = nullptr);

    // The "Show icon in tray" toggle's setter: turning it off asks first, turning it on applies at once.
    void setShowMenuIcon(bool show);
    void applyShowMenuIcon(bool show);

    // Where a login item that waits for approval is approved.
    std::function<void()> openLoginItems;

    QCheckBox* loginToggle() const { return m_loginToggle; }
    QPushButton* approveButton() const { return m_approveButton; }
    QCheckBox* menuIconToggle() const { return m_menuIconToggle; }
    QCheckBox* soundToggle() const { return m_soundToggle; }
    QCheckBox* restoreToggle() const { return m_restoreToggle; }
    QComboBox* delayPicker() const { return m_delayPicker; }
    WindowShortcutRecorder* windowRecorder() const { return m_windowRecorder; }
    WindowShortcutRecorder* quickPickerRecorder() const { return m_quickPickerRecorder; }
    QPushButton* clearWindowShortcut() const { return m_clearWindowShortcut; }
    QPushButton* clearQuickPickerShortcut() const { return m_clearQuickPickerShortcut; }
    QLabel* loginErrorLabel() const { return m_loginError; }
    QLabel* shortcutErrorLabel() const { return m_shortcutError; }
    QLabel* privacyNoteLabel() const { return m_privacyNote; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addGeneralForm(QVBoxLayout* form, HistorySettingsSection* history);
    void addPastingForm(QVBoxLayout* form);
    void addShortcutsForm(QVBoxLayout* form, HotKeyManager& hotKeys, AccessibilityAnnouncer* announcer);
    void refresh();

    PreferencesModel& m_model;
    AlertPresenter& m_alerts;
    QCheckBox* m_loginToggle = nullptr;
    QPushButton* m_approveButton = nullptr;
    QCheckBox* m_menuIconToggle = nullptr;
    QCheckBox* m_soundToggle = nullptr;
    QCheckBox* m_restoreToggle = nullptr;
    QComboBox* m_delayPicker = nullptr;
    WindowShortcutRecorder* m_windowRecorder = nullptr;
    WindowShortcutRecorder* m_quickPickerRecorder = nullptr;
    QPushButton* m_clearWindowShortcut = nullptr;
    QPushButton* m_clearQuickPickerShortcut = nullptr;
    QLabel* m_loginError = nullptr;
    QLabel* m_shortcutError = nullptr;
    QLabel* m_privacyNote = nullptr;
};
