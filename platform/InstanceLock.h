#pragma once

#include <QString>

// An advisory lock on a file, taken when the object is made and held for as long as it lives. It keeps one
// Keyquill per user where the session bus cannot tell: a launch without a bus, or from a second graphical
// session with a bus of its own. The lock is an open-file-description lock, so it belongs to this one
// opening (never to a program Keyquill starts) and ends with the process however the process ends. The file
// itself stays: removing it would let two launches lock two different files of the same name.
class InstanceLock {
public:
    enum class State {
        held,
        // Another process holds it.
        heldByAnother,
        // The file cannot be opened or locked (a read-only folder, a file system without locks): nothing
        // can be kept out, and this process runs unguarded as it would without the lock.
        unavailable,
    };

    explicit InstanceLock(const QString& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return m_state; }

    // Whether another process holds the lock, asked without taking it and without creating the file.
    static bool isHeldByAnother(const QString& path);

private:
    int m_descriptor = -1;
    State m_state = State::unavailable;
};
