#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// The built program with data and settings folders of its own under `home`, on the test program's private
// buses. Without a display it runs offscreen; with one it is a real X client of that server.
class KeyquillProcess {
public:
    static constexpr int processMilliseconds = 120000;

    explicit KeyquillProcess(const QString& home, const QByteArray& display = {});
    ~KeyquillProcess();
    KeyquillProcess(const KeyquillProcess&) = delete;
    KeyquillProcess& operator=(const KeyquillProcess&) = delete;

    void start(const QStringList& arguments = {});
    // Waits on the event loop, so that the test program can answer the child on the bus meanwhile.
    bool finish();
    void sendSigterm();
    void sendSignal(int signal);

    QProcess process;
};
