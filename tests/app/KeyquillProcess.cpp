/*
 * Starts the built program as a child process whose data and settings live below one home folder.
 * The constructor fixes the environment, the signal handling and the program path, which start()
 * then uses; finish() waits for the end, and the destructor kills a child that a failed test left
 * running.
 */
#include "tests/app/KeyquillProcess.h"

#include <QSignalSpy>
#include <csignal>

KeyquillProcess::KeyquillProcess(const QString& home, const QByteArray& display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", home + "/data");
    environment.insert("XDG_CONFIG_HOME", home + "/config");
    if (display.isEmpty()) {
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.remove("DISPLAY");
    } else {
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", QString::fromUtf8(display));
    }
    process.setProcessEnvironment(environment);
    // The test may run where the shell ignores Ctrl+C or a hang-up for its jobs; the program under test
    // starts as it would from a terminal.
    process.setChildProcessModifier([] {
        // An ignored signal stays ignored across exec, so the reset has to run in the child,
        // between fork and exec.
        for (const int signal : {SIGHUP, SIGINT, SIGQUIT})
            std::signal(signal, SIG_DFL);
    });
    process.setProgram(QStringLiteral(KEYQUILL_BINARY));
}

KeyquillProcess::~KeyquillProcess() {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(processMilliseconds);
    }
}

void KeyquillProcess::start(const QStringList& arguments) {
    process.setArguments(arguments);
    process.start();
}

bool KeyquillProcess::finish() {
    // A child that has already ended does not emit finished() again, so waiting for it would time
    // out and return false.
    if (process.state() == QProcess::NotRunning)
        return true;
    QSignalSpy finished(&process, &QProcess::finished);
    return finished.wait(processMilliseconds);
}

void KeyquillProcess::sendSigterm() {
    sendSignal(SIGTERM);
}

void KeyquillProcess::sendSignal(int signal) {
    kill(static_cast<pid_t>(process.processId()), signal);
}
