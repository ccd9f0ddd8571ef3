/*
 * Reduces the permission state and the shortcut counts to one message and one suggested repair.
 * The branches are tried in turn and stop at the first that applies, so a message describes a
 * single problem.
 */
#include "info_windows/HelpCheck.h"

namespace {
// Callers append the rest of the sentence, starting with a space: 1 gives "1 shortcut is", 0 and 2
// give "0 shortcuts are" and "2 shortcuts are".
QString shortcutsAre(qint64 count) {
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" shortcut is") : QStringLiteral(" shortcuts are"));
}
} // namespace

HelpCheck HelpCheck::evaluate(const Inputs& inputs) {
    HelpCheck check;
    // These three are copied whichever branch is taken, because the diagnostic report prints them
    // as well.
    check.permission = inputs.permission;
    check.snippetCount = inputs.snippetCount;
    check.failureCount = inputs.failureCount;
    if (!inputs.permission) {
        check.message = QStringLiteral("Paste permission off");
        check.fix = Fix::permission;
    } else if (inputs.duplicateCount > 0) {
        check.message =
            shortcutsAre(inputs.duplicateCount) +
            QStringLiteral(" already used by another snippet. Give each snippet its own shortcut.");
        check.fix = Fix::shortcuts;
    } else if (inputs.invalidCount > 0) {
        check.message = shortcutsAre(inputs.invalidCount) +
                        QStringLiteral(" invalid. Record a new key combination for each affected snippet.");
        check.fix = Fix::shortcuts;
    } else if (inputs.failureCount > 0) {
        // The Snippets window's footer says it in the same words.
        check.message =
            QString::number(inputs.failureCount) +
            (inputs.failureCount == 1 ? QStringLiteral(" shortcut") : QStringLiteral(" shortcuts")) +
            QStringLiteral(" couldn't register");
        check.fix = Fix::shortcuts;
    } else {
        check.message = QStringLiteral("Everything looks good. Pasting permission is on and all ") +
                        shortcutsAre(inputs.registeredCount) + QStringLiteral(" registered.");
        check.fix = Fix::none;
    }
    return check;
}
