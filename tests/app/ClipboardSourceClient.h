#pragma once

#include "platform/Pasteboard.h"

#include <QByteArray>
#include <atomic>
#include <thread>
#include <vector>

typedef struct _XDisplay Display;

// Another program's copy on the test display: it owns CLIPBOARD offering every entry under its own target,
// in the given order, and answers requests on a thread of its own, as that program's event loop would, so
// that a read made on the test's main thread never waits on the test itself. It stops answering once
// someone else takes the clipboard.
class ClipboardSourceClient {
public:
    ClipboardSourceClient(const QByteArray& displayName, const Pasteboard::Item& entries);
    ~ClipboardSourceClient();
    ClipboardSourceClient(const ClipboardSourceClient&) = delete;
    ClipboardSourceClient& operator=(const ClipboardSourceClient&) = delete;

    // Whether it holds the clipboard as it started.
    bool isOwner() const { return m_owner; }

private:
    void serve();
    bool put(unsigned long requestor, unsigned long property, unsigned long target);

    Display* m_display = nullptr;
    unsigned long m_window = 0;
    unsigned long m_clipboard = 0;
    unsigned long m_targets = 0;
    Pasteboard::Item m_entries;
    std::vector<unsigned long> m_entryAtoms;
    bool m_owner = false;
    int m_wakeDescriptor = -1;
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
};
