/*
 * Keeps the state of the first-run welcome and reaches the settings file, the permission check and
 * the desktop through replaceable function members. A plain instance has functions that do nothing
 * or answer false, and makeLive swaps in working ones according to the launch mode. startPolling
 * opens a pending period and reads the permission once, and complete ends that period and has the
 * seen flag written.
 */
#include "info_windows/WelcomeWindowModel.h"

#include "preferences/PreferencesModel.h"

#include <QDesktopServices>
#include <QSettings>

namespace {
const QString hasShownWelcomeKey = QStringLiteral("hasShownWelcome");
} // namespace

WelcomeWindowModel::WelcomeWindowModel(QObject* parent)
    : QObject(parent), readSeen([] { return false; }), writeSeen([] {}), readPermission([] { return false; }),
      openSettings([](const QUrl&) {}) {}

std::unique_ptr<WelcomeWindowModel> WelcomeWindowModel::makeLive(const LaunchMode& mode,
                                                                 std::function<bool()> readPermission) {
    auto made = std::make_unique<WelcomeWindowModel>();
    if (mode.selfTest)
        return made;
    if (mode.statusReport) {
        made->readSeen = [] { return true; };
        return made;
    }
    // A settings file that is not usable counts as not seen, so the answer is false without
    // opening it.
    made->readSeen = [] {
        const QString path = PreferencesModel::userDefaultsPath();
        return PreferencesModel::isUsableSettingsFile(path) &&
               QSettings(path, QSettings::IniFormat).value(hasShownWelcomeKey, false).toBool();
    };
    made->writeSeen = [] {
        const QString path = PreferencesModel::userDefaultsPath();
        if (!PreferencesModel::isUsableSettingsFile(path))
            return;
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(hasShownWelcomeKey, true);
        settings.sync();
    };
    made->readPermission = std::move(readPermission);
    made->openSettings = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return made;
}

void WelcomeWindowModel::startPolling() {
    if (m_isPolling)
        return;
    m_isPolling = true;
    m_completed = false;
    readPermissionNow();
}

void WelcomeWindowModel::readPermissionNow() {
    const bool granted = readPermission();
    // The stored value starts as false, so a first read that grants permission emits the signal
    // and a first refusal does not.
    if (granted == m_permissionGranted)
        return;
    m_permissionGranted = granted;
    emit permissionGrantedChanged();
}

void WelcomeWindowModel::stopPolling() {
    m_isPolling = false;
}

void WelcomeWindowModel::complete() {
    if (m_completed)
        return;
    // Set before writeSeen runs, so a nested call to complete() returns at once instead of writing
    // twice.
    m_completed = true;
    writeSeen();
    stopPolling();
}
