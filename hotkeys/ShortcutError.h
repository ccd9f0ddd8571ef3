#pragma once

#include <QString>
#include <QtGlobal>

// Why a global shortcut of the program could not be taken: a domain named after its owner, the code
// (-50 for an invalid combination, -9878 for one already taken, or the status of the hot-key system)
// and the sentence shown to the user.
struct ShortcutError {
    QString domain;
    qint64 code = 0;
    QString description;

    bool operator==(const ShortcutError&) const = default;
};
