/*
 * Wraps an optional update checker and mirrors its state in cached fields. Starting takes both a
 * request and an updater, which may come in either order, so startOnce and setUpdater each look
 * for the other half before calling start. The checker's change signals lead back to refresh,
 * which compares, stores and then signals.
 */
#include "platform/AppUpdater.h"

#include <algorithm>

AppUpdater::AppUpdater(const std::function<std::shared_ptr<UpdateChecking>()>& makeUpdater, QObject* parent)
    : QObject(parent) {
    if (!makeUpdater)
        return;
    setUpdater(makeUpdater());
    if (m_updater)
        observe(*m_updater);
    refresh();
}

AppUpdater::~AppUpdater() = default;

void AppUpdater::observe(UpdateChecking& updater) {
    // Changes arrive through the event loop, and only while this wrapper exists.
    for (void (UpdateChecking::*changeSignal)() :
         {&UpdateChecking::canCheckForUpdatesChanged, &UpdateChecking::automaticallyChecksForUpdatesChanged,
          &UpdateChecking::updateCheckIntervalChanged, &UpdateChecking::lastUpdateCheckDateChanged}) {
        connect(&updater, changeSignal, this, &AppUpdater::refresh, Qt::QueuedConnection);
    }
    connect(&updater, &UpdateChecking::willRelaunchApplication, this, &AppUpdater::willRelaunch);
}

void AppUpdater::setUpdater(std::shared_ptr<UpdateChecking> updater) {
    // Handing over the same updater again keeps the flag, so it is not started twice.
    if (updater != m_updater)
        m_hasStarted = false;
    m_updater = std::move(updater);
    if (m_startRequested && m_updater && !m_hasStarted)
        start();
    refresh();
}

void AppUpdater::startOnce() {
    m_startRequested = true;
    if (m_updater && !m_hasStarted)
        start();
}

void AppUpdater::start() {
    // Raised before the framework runs, so a request made from within startUpdater does not start
    // it again. Both callers have checked that m_updater is set.
    m_hasStarted = true;
    m_updater->startUpdater();
    refresh();
}

void AppUpdater::refresh() {
    const bool installed = m_updater != nullptr;
    const bool canCheck = m_updater && m_updater->canCheckForUpdates();
    if (installed != m_isInstalled) {
        m_isInstalled = installed;
        emit isInstalledChanged();
    }
    // Stored before the signal, so a slot that reads the getter sees the new value.
    if (canCheck != m_canCheckForUpdates) {
        m_canCheckForUpdates = canCheck;
        emit canCheckForUpdatesChanged();
    }
    emit changed();
}

void AppUpdater::setUpdateCheckInterval(double seconds) {
    // Compared exactly, which works because whole seconds of this size have exact doubles: 86400
    // passes, 86401 returns without even a refresh.
    if (std::find(acceptedCheckIntervals.begin(), acceptedCheckIntervals.end(), seconds) ==
        acceptedCheckIntervals.end())
        return;
    if (m_updater)
        m_updater->setUpdateCheckInterval(seconds);
    refresh();
}

void AppUpdater::checkForUpdates() {
    if (!m_canCheckForUpdates)
        return;
    // Must hold a callable, since calling an empty std::function throws.
    activateApplication();
    if (m_updater)
        m_updater->checkForUpdates();
}

bool AppUpdater::automaticallyChecksForUpdates() const {
    return m_updater && m_updater->automaticallyChecksForUpdates();
}

void AppUpdater::setAutomaticallyChecksForUpdates(bool automatically) {
    if (m_updater)
        m_updater->setAutomaticallyChecksForUpdates(automatically);
}

double AppUpdater::updateCheckInterval() const {
    return m_updater ? m_updater->updateCheckInterval() : 0;
}

std::optional<double> AppUpdater::lastUpdateCheckDate() const {
    return m_updater ? m_updater->lastUpdateCheckDate() : std::nullopt;
}
