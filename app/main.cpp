#include "app/AppServices.h"
#include "app/KeyquillApp.h"
#include "platform/TerminationSignalSource.h"

#include <QApplication>

#ifdef KEYQUILL_DEBUG_BUILD
constexpr bool selfTestBuild = true;
#else
constexpr bool selfTestBuild = false;
#endif

int main(int argc, char** argv) {
    // Before Qt starts its threads, so that SIGTERM reaches Keyquill only through its event loop.
    TerminationSignalSource::blockBeforeThreadsStart();
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    // Built once, in order, and freed in reverse order after the event loop has ended.
    AppServices services(AppServices::liveParts(arguments));
    KeyquillApp keyquill(services, arguments, selfTestBuild);
    if (const std::optional<int> status = keyquill.launch())
        return *status;
    return QApplication::exec();
}
