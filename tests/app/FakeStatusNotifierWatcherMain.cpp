#include "tests/app/FakeStatusNotifierWatcher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <cstdio>

// Plays the desktop's tray on the session bus until it is stopped; prints "ready" once it owns its name.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeStatusNotifierWatcher watcher;
    if (!bus.registerObject(FakeStatusNotifierWatcher::objectPath, &watcher,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties) ||
        !bus.registerService(FakeStatusNotifierWatcher::serviceName)) {
        std::fprintf(stderr, "fake_status_notifier_watcher: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
