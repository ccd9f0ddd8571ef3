#pragma once

#include "platform/desktop/LoginItemService.h"

#include <optional>

// A login item in memory; `failure` makes the next changes fail with that sentence.
struct FakeLoginItem {
    LoginItemService::Status status = LoginItemService::Status::notRegistered;
    std::optional<QString> failure;
    int changes = 0;

    LoginItemService service() {
        return {[this] { return status; },
                [this](bool enabled) -> std::optional<QString> {
                    ++changes;
                    if (failure)
                        return failure;
                    status =
                        enabled ? LoginItemService::Status::enabled : LoginItemService::Status::notRegistered;
                    return std::nullopt;
                }};
    }
};
