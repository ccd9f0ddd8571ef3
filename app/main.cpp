#include "app/AppServices.h"
#include "app/KeyquillApp.h"
#include "platform/ApplicationIcon.h"
#include "platform/DesktopStyle.h"
#include "platform/DisplayLossExit.h"
#include "platform/TerminationSignalSource.h"
#include "platform/X11DisplayProbe.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

#ifdef KEYQUILL_DEBUG_BUILD
constexpr bool selfTestBuild = true;
#else
constexpr bool selfTestBuild = false;
#endif

namespace {

bool hasArgument(int argc, char** argv, const char* wanted) {
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], wanted) == 0)
            return true;
    }
    return false;
}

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
    if (runsOnX11() && !X11DisplayProbe::canOpenDisplay()) {
        if (!hasArgument(argc, argv, "--status")) {
            std::fputs(X11DisplayProbe::missingMessage, stderr);
            return X11DisplayProbe::missingExitStatus;
        }
        // The status report needs only the bus; without a display the paste permission reads off.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    // Dialogs are titled with the display name; the desktop matches windows to the installed entry and icon.
    QApplication::setApplicationDisplayName(QStringLiteral("Keyquill"));
    QApplication::setDesktopFileName(ApplicationIcon::themeName);
    QApplication::setWindowIcon(ApplicationIcon::icon());
    DesktopStyle::installOverFusion();
    const QStringList arguments = QApplication::arguments();
    // Built once, in order, and freed in reverse order after the event loop has ended.
    AppServices services(AppServices::liveParts(arguments));
    KeyquillApp keyquill(services, arguments, selfTestBuild);
    const DisplayLossExit displayLoss([&services, &keyquill] {
        if (services.isLibraryOpen())
            keyquill.appDelegate().flushStoreOnSleep();
    });
    if (const std::optional<int> status = keyquill.launch())
        return *status;
    return QApplication::exec();
}
