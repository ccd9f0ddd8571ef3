#pragma once

#include "platform/HotKeyBackend.h"

#include <QString>

// Why a global shortcut of the program could not be taken: a domain named after its owner, the outcome
// (refused for an invalid combination, taken for one already held, or what the hot-key system answered) and
// the sentence shown to the user.
struct ShortcutError {
    QString domain;
    HotKeyBackend::Outcome outcome = HotKeyBackend::Outcome::refused;
    QString description;

    bool operator==(const ShortcutError&) const = default;
};
