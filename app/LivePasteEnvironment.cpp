/*
 * Gives the paste code its access to the live system by passing each request on to the object or
 * platform function that handles it. The only decisions made here concern the two keystroke
 * functions, either of which may be unset.
 */
#include "app/LivePasteEnvironment.h"

#include "library/SnippetStore.h"
#include "notifications/CopyOnlyNotifier.h"
#include "platform/Scheduler.h"
#include "platform/desktop/SystemSounds.h"
#include "platform/x11/PostEventPermission.h"
#include "platform/x11/SystemBeep.h"
#include "preferences/PreferencesModel.h"

// The usage recorder is made once from the store and its usage data, and recordUsage then calls it
// for each entry.
LivePasteEnvironment::LivePasteEnvironment(Keystroke keystroke, Scheduler& scheduler, SnippetStore& store,
                                           const PreferencesModel& preferences, CopyOnlyNotifier& notifier)
    : m_keystroke(std::move(keystroke)), m_scheduler(scheduler),
      m_recordUsage(PasteService::usageRecorder(store, store.usage())), m_preferences(preferences),
      m_notifier(notifier) {}

bool LivePasteEnvironment::canPostEvents() {
    return PostEventPermission::check();
}

void LivePasteEnvironment::preparePostKeystroke() {
    // Preparation is optional: without the function this does nothing.
    if (m_keystroke.prepare)
        m_keystroke.prepare();
}

bool LivePasteEnvironment::postKeystroke() {
    // An unset post function gives false, just as a post that reports failure does, so the caller
    // needs no separate check.
    return m_keystroke.post && m_keystroke.post();
}

void LivePasteEnvironment::notifyCopyOnly(const QString& text) {
    m_notifier.notifyCopyOnly(text);
}

void LivePasteEnvironment::notifyPasteFailure(std::optional<PasteService::SnapshotFailure> failure) {
    m_notifier.notifyPasteFailure(failure);
}

void LivePasteEnvironment::recordUsage(const QUuid& id, const QString& name) {
    m_recordUsage(id, name);
}

PreferenceValues LivePasteEnvironment::preferences() {
    // Asks the model at each call and keeps no values here.
    return m_preferences.values();
}

void LivePasteEnvironment::playPasteSound() {
    SystemSounds::playPasteSound();
}

void LivePasteEnvironment::beep() {
    SystemBeep::beep();
}

double LivePasteEnvironment::uptime() {
    // Comes from the scheduler passed to the constructor, so these times can be compared with that
    // scheduler's own.
    return m_scheduler.uptime();
}
