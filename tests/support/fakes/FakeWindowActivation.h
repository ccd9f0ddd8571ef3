#pragma once

#include "platform/WindowActivation.h"

#include <vector>

// An in-memory desktop: the active window is whatever the test sets, and every activation is recorded.
class FakeWindowActivation : public WindowActivation {
public:
    std::optional<quint64> activeWindow() override { return active; }
    void activate(quint64 window) override;

    std::optional<quint64> active;
    std::vector<quint64> activated;
};
