#pragma once

#include <QString>

// The result of Help's self-check: pasting permission and shortcut registration, in one sentence with the
// repair it suggests.
struct HelpCheck {
    enum class Fix { none, permission, shortcuts };

    // What the check reads.
    struct Inputs {
        bool permission = false;
        qint64 snippetCount = 0;
        // Snippets whose shortcut failed to register.
        qint64 failureCount = 0;
        qint64 duplicateCount = 0;
        qint64 invalidCount = 0;
        // Snippet hot keys registered now.
        qint64 registeredCount = 0;
    };

    bool permission = false;
    qint64 snippetCount = 0;
    qint64 failureCount = 0;
    QString message;
    Fix fix = Fix::none;

    // The first problem wins: permission off, then duplicates, invalid shortcuts, failed registrations.
    static HelpCheck evaluate(const Inputs& inputs);

    bool operator==(const HelpCheck&) const = default;
};
