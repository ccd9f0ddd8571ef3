#pragma once

#include <QStringList>

// What the command line asks of this launch. main reads it once and hands it to the services that behave
// differently for it; nothing else reads the arguments for these.
struct LaunchMode {
    // "--selftest": a library in a new temporary folder, inert preferences, Welcome and updater, beside any
    // running Keyquill. Only a debug build runs it.
    bool selfTest = false;
    // "--status": the status report on standard error, then exit.
    bool statusReport = false;
    // "--snapshot": only with a self-test.
    bool snapshot = false;

    static LaunchMode fromArguments(const QStringList& arguments) {
        return {.selfTest = arguments.contains(QStringLiteral("--selftest")),
                .statusReport = arguments.contains(QStringLiteral("--status")),
                .snapshot = arguments.contains(QStringLiteral("--snapshot"))};
    }
};
