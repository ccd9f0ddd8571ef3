#include "app/AppServices.h"
#include "app/KeyquillApp.h"
#include "platform/LaunchMode.h"
#include "platform/TerminationSignalSource.h"
#include "platform/ui/ApplicationIcon.h"
#include "platform/ui/DesktopStyle.h"
#include "platform/x11/DisplayLossExit.h"
#include "platform/x11/X11DisplayProbe.h"

#include <QApplication>
#include <array>
#include <cstdio>
#include <optional>
#include <utility>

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
    // Qt's own bridge publishes the windows to screen readers. GTK, which the GTK platform theme starts
    // inside the QApplication, would register the program a second time, and its registration calls can stall
    // a reader for many seconds. Switched off only while the theme starts: programs Keyquill opens later (a
    // browser for a link) keep their accessibility.
    const std::array<std::pair<const char*, const char*>, 2> gtkAccessibilityOff{
        {{"NO_AT_BRIDGE", "1"}, {"GTK_A11Y", "none"}}};
    std::array<std::optional<QByteArray>, 2> before;
    for (size_t index = 0; index < gtkAccessibilityOff.size(); ++index) {
        const char* name = gtkAccessibilityOff[index].first;
        if (qEnvironmentVariableIsSet(name))
            before[index] = qgetenv(name);
        qputenv(name, gtkAccessibilityOff[index].second);
    }
    QApplication application(argc, argv);
    for (size_t index = 0; index < gtkAccessibilityOff.size(); ++index) {
        if (before[index])
            qputenv(gtkAccessibilityOff[index].first, *before[index]);
        else
            qunsetenv(gtkAccessibilityOff[index].first);
    }
    // Dialogs are titled with the display name; the desktop matches windows to the installed entry and icon.
    QApplication::setApplicationDisplayName(QStringLiteral("Keyquill"));
    // The tray item's Title comes from the application's name; the settings and data paths are set apart.
    QApplication::setApplicationName(QStringLiteral("Keyquill"));
    QApplication::setDesktopFileName(ApplicationIcon::themeName);
    QApplication::setWindowIcon(ApplicationIcon::icon());
    DesktopStyle::installOverFusion();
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
