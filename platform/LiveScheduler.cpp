#include "platform/LiveScheduler.h"

#include "platform/SystemClock.h"

#include <QCoreApplication>
#include <QTimer>
#include <cmath>

ScheduledTask LiveScheduler::after(double seconds, std::function<void()> action) {
    auto pending = std::make_shared<bool>(true);
    const int milliseconds = seconds > 0 ? static_cast<int>(std::ceil(seconds * 1000.0)) : 0;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, QCoreApplication::instance(),
                       [pending, action = std::move(action)] {
                           if (!*pending)
                               return;
                           *pending = false;
                           action();
                       });
    return ScheduledTask(pending);
}

double LiveScheduler::now() const {
    return SystemClock::wallTime();
}

double LiveScheduler::uptime() const {
    return SystemClock::uptime();
}
