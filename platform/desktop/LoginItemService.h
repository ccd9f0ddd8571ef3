#pragma once

#include <QString>
#include <functional>
#include <optional>

// Whether Keyquill opens at login, as two replaceable operations.
struct LoginItemService {
    enum class Status { notRegistered, enabled, requiresApproval, notFound };

    std::function<Status()> status;
    // Nothing on success, else the sentence that says what went wrong.
    std::function<std::optional<QString>(bool enabled)> setEnabled;

    // Answers "not registered" and ignores every change; for the self-test mode.
    static LoginItemService inactive();
};
