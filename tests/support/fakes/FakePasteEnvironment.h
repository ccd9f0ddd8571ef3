#pragma once

#include "pasting/PasteService.h"
#include "platform/Scheduler.h"

#include <functional>

// Stands in for a paste's surroundings. Every operation is a replaceable function. Made over a scheduler, an
// operation left unset permits and types the keystroke, takes the default preferences, reads the scheduler's
// clock or does nothing. Made over a service (the composition root's, say), it takes that service's place
// while it lives, and an operation left unset goes to the surroundings the service had.
class FakePasteEnvironment : public PasteService::Environment {
public:
    explicit FakePasteEnvironment(Scheduler& scheduler) : m_scheduler(&scheduler) {}
    explicit FakePasteEnvironment(PasteService& service)
        : m_service(&service), m_fallback(&service.environment()) {
        service.setEnvironment(*this);
    }
    ~FakePasteEnvironment() override {
        if (m_service != nullptr)
            m_service->setEnvironment(*m_fallback);
    }
    FakePasteEnvironment(const FakePasteEnvironment&) = delete;
    FakePasteEnvironment& operator=(const FakePasteEnvironment&) = delete;

    std::function<bool()> permission;
    std::function<void()> prepare;
    std::function<bool()> post;
    std::function<void(const QString& text)> copyOnlyNotice;
    std::function<void(std::optional<PasteService::SnapshotFailure> failure)> failureNotice;
    std::function<void(const QUuid& id, const QString& name)> use;
    std::function<PreferenceValues()> values;
    std::function<void()> sound;
    std::function<void()> bell;
    std::function<double()> clock;

    bool canPostEvents() override {
        return permission ? permission() : m_fallback ? m_fallback->canPostEvents() : true;
    }
    void preparePostKeystroke() override {
        if (prepare)
            prepare();
        else if (m_fallback)
            m_fallback->preparePostKeystroke();
    }
    bool postKeystroke() override { return post ? post() : m_fallback ? m_fallback->postKeystroke() : true; }
    void notifyCopyOnly(const QString& text) override {
        if (copyOnlyNotice)
            copyOnlyNotice(text);
        else if (m_fallback)
            m_fallback->notifyCopyOnly(text);
    }
    void notifyPasteFailure(std::optional<PasteService::SnapshotFailure> failure) override {
        if (failureNotice)
            failureNotice(failure);
        else if (m_fallback)
            m_fallback->notifyPasteFailure(failure);
    }
    void recordUsage(const QUuid& id, const QString& name) override {
        if (use)
            use(id, name);
        else if (m_fallback)
            m_fallback->recordUsage(id, name);
    }
    PreferenceValues preferences() override {
        return values ? values() : m_fallback ? m_fallback->preferences() : PreferenceValues();
    }
    void playPasteSound() override {
        if (sound)
            sound();
        else if (m_fallback)
            m_fallback->playPasteSound();
    }
    void beep() override {
        if (bell)
            bell();
        else if (m_fallback)
            m_fallback->beep();
    }
    double uptime() override {
        return clock ? clock() : m_fallback ? m_fallback->uptime() : m_scheduler->uptime();
    }

private:
    Scheduler* m_scheduler = nullptr;
    PasteService* m_service = nullptr;
    PasteService::Environment* m_fallback = nullptr;
};
