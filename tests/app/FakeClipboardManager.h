#pragma once

#include "platform/Pasteboard.h"

#include <QByteArray>
#include <atomic>
#include <mutex>
#include <thread>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

// Plays the desktop's clipboard manager on a test X server, on a thread and connection of its own: it owns
// CLIPBOARD_MANAGER and, asked to SAVE_TARGETS, reads every target of the clipboard's owner (in one MULTIPLE
// request or one by one, INCR included) before it reports back.
class FakeClipboardManager {
public:
    FakeClipboardManager(const QByteArray& displayName, bool readWithMultiple);
    ~FakeClipboardManager();
    FakeClipboardManager(const FakeClipboardManager&) = delete;
    FakeClipboardManager& operator=(const FakeClipboardManager&) = delete;

    bool isRunning() const { return m_display != nullptr; }
    // What the last save request got, in the order of the targets the owner listed.
    Pasteboard::Item saved() const;
    int saveRequests() const;

private:
    void serve();
    void save(const XEvent& request);
    bool waitFor(XEvent& event, int milliseconds, unsigned long window, int type, unsigned long atom);
    QByteArray readProperty(unsigned long property, unsigned long* type);
    QByteArray fetch(unsigned long property);

    Display* m_display = nullptr;
    unsigned long m_window = 0;
    bool m_readWithMultiple;
    std::atomic<bool> m_stopping = false;
    mutable std::mutex m_mutex;
    Pasteboard::Item m_saved;
    int m_saveRequests = 0;
    std::thread m_thread;
};
