#include "platform/TerminationSignalSource.h"

#include <QSocketNotifier>
#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

void TerminationSignalSource::blockBeforeThreadsStart() {
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignalSource::TerminationSignalSource(QObject* parent) : QObject(parent) {
    // A signalfd only sees signals that are blocked; blocking here covers this thread at least.
    const sigset_t set = terminationSet();
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &set, &previous);
    m_blockedHere = sigismember(&previous, SIGTERM) == 0;
    m_descriptor = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_descriptor < 0)
        return;
    m_notifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignalSource::readSignals);
}

TerminationSignalSource::~TerminationSignalSource() {
    delete m_notifier;
    if (m_descriptor >= 0)
        close(m_descriptor);
    // Processes started from this thread later must not inherit a block that nobody reads any more.
    if (m_blockedHere) {
        const sigset_t set = terminationSet();
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
}

void TerminationSignalSource::readSignals() {
    signalfd_siginfo information;
    bool any = false;
    while (read(m_descriptor, &information, sizeof information) == static_cast<ssize_t>(sizeof information))
        any = true;
    if (any)
        emit received();
}
