#pragma once

#include "pasting/PasteService.h"

#include <functional>

class CopyOnlyNotifier;
class PreferencesModel;
class Scheduler;
class SnippetStore;

// A paste's surroundings in the running program: the keystroke poster, the XTEST check and the bell of the
// X server, the sound theme's paste sound, the library's usage counts, the preferences and the desktop's
// notifications.
class LivePasteEnvironment : public PasteService::Environment {
public:
    struct Keystroke {
        std::function<void()> prepare;
        std::function<bool()> post;
    };

    LivePasteEnvironment(Keystroke keystroke, Scheduler& scheduler, SnippetStore& store,
                         const PreferencesModel& preferences, CopyOnlyNotifier& notifier);

    bool canPostEvents() override;
    void preparePostKeystroke() override;
    bool postKeystroke() override;
    void notifyCopyOnly(const QString& text) override;
    void notifyPasteFailure(std::optional<PasteService::SnapshotFailure> failure) override;
    void recordUsage(const QUuid& id, const QString& name) override;
    PreferenceValues preferences() override;
    void playPasteSound() override;
    void beep() override;
    double uptime() override;

private:
    Keystroke m_keystroke;
    Scheduler& m_scheduler;
    PasteService::RecordUsage m_recordUsage;
    const PreferencesModel& m_preferences;
    CopyOnlyNotifier& m_notifier;
};
