#include "app/AppServices.h"
#include "app/KeyquillApp.h"
#include "platform/DisplayLossExit.h"
#include "platform/LaunchMode.h"
#include "platform/TerminationSignalSource.h"
#include "platform/X11DisplayProbe.h"

#include <QApplication>
#include <cstdio>

#ifdef KEYQUILL_DEBUG_BUILD
constexpr bool selfTestBuild = true;
#else
constexpr bool selfTestBuild = false;
#endif

namespace {

// Qt's default platform here is X11 unless the environment names another one (tests run offscreen).
bool runsOnX11() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return platform.isEmpty() || platform.startsWith("xcb");
}

} // namespace

int main(int argc, char** argv) {
    // Before Qt starts its threads, so that the termination signals reach Keyquill only through its event
    // loop.
    TerminationSignalSource::blockBeforeThreadsStart();
    // Read once, here; the services that behave differently for it are handed it.
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    const LaunchMode mode = LaunchMode::fromArguments(arguments);
    if (runsOnX11() && !X11DisplayProbe::canOpenDisplay()) {
        if (!mode.statusReport) {
            std::fputs(X11DisplayProbe::missingMessage, stderr);
            return X11DisplayProbe::missingExitStatus;
        }
        // The status report needs only the bus; without a display the paste permission reads off.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    // Built once, in order, and freed in reverse order after the event loop has ended.
    AppServices services(AppServices::liveParts(mode));
    KeyquillApp keyquill(services, mode, selfTestBuild);
    const DisplayLossExit displayLoss([&services, &keyquill] {
        if (services.isLibraryOpen())
            keyquill.appDelegate().flushStoreOnSleep();
    });
    if (const std::optional<int> status = keyquill.launch())
        return *status;
    return QApplication::exec();
}
