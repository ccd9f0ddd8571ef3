#include "platform/TerminationSignalSource.h"

#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// Ctrl+C, Ctrl+\ and a closed terminal end the program as SIGTERM does.
constexpr std::array<int, 4> terminationSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT};

bool isIgnoredFromTheStart(int signal) {
    // Ignored when the program started (nohup, a background job of a shell): that wish stands. Decided once,
    // before anything here blocks the signal.
    static const sigset_t ignored = [] {
        sigset_t set;
        sigemptyset(&set);
        for (const int candidate : terminationSignals) {
            struct sigaction action {};
            if (sigaction(candidate, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
                sigaddset(&set, candidate);
        }
        return set;
    }();
    return sigismember(&ignored, signal) == 1;
}

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : terminationSignals) {
        if (!isIgnoredFromTheStart(signal))
            sigaddset(&set, signal);
    }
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
    sigemptyset(&m_blockedHere);
    for (const int signal : terminationSignals) {
        if (sigismember(&set, signal) == 1 && sigismember(&previous, signal) == 0)
            sigaddset(&m_blockedHere, signal);
    }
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
    pthread_sigmask(SIG_UNBLOCK, &m_blockedHere, nullptr);
}

void TerminationSignalSource::readSignals() {
    signalfd_siginfo information;
    bool any = false;
    while (read(m_descriptor, &information, sizeof information) == static_cast<ssize_t>(sizeof information)) {
        m_lastSignal = static_cast<int>(information.ssi_signo);
        any = true;
    }
    if (any)
        emit received();
}
