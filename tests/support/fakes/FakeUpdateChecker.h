#pragma once

#include "platform/UpdateChecking.h"

// An update framework that only counts what it is asked and reports what the test sets.
class FakeUpdateChecker : public UpdateChecking {
    Q_OBJECT
public:
    void startUpdater() override { ++starts; }
    void checkForUpdates() override { ++checks; }
    bool canCheckForUpdates() const override { return m_canCheck; }
    bool automaticallyChecksForUpdates() const override { return m_automatically; }
    void setAutomaticallyChecksForUpdates(bool automatically) override { m_automatically = automatically; }
    double updateCheckInterval() const override { return m_interval; }
    void setUpdateCheckInterval(double seconds) override {
        m_interval = seconds;
        ++intervalWrites;
    }
    std::optional<double> lastUpdateCheckDate() const override { return m_lastCheck; }

    // As the framework would: the value changes, then the change is announced.
    void setCanCheck(bool canCheck) {
        m_canCheck = canCheck;
        emit canCheckForUpdatesChanged();
    }
    void setLastCheck(double date) {
        m_lastCheck = date;
        emit lastUpdateCheckDateChanged();
    }

    int starts = 0;
    int checks = 0;
    int intervalWrites = 0;

private:
    bool m_canCheck = true;
    bool m_automatically = true;
    double m_interval = 86400;
    std::optional<double> m_lastCheck;
};
