#pragma once

#include "platform/Pasteboard.h"
#include "platform/x11/X11ConnectionGuard.h"
#include "platform/x11/X11SelectionAnswerer.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <xcb/xcb.h>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

// Owns the CLIPBOARD selection and serves its targets under their own names, large ones through INCR. Its
// private X connection is served by a thread of its own: when Qt in this same process reads the clipboard it
// blocks the GUI thread until the owner answers, so the answer cannot come from the GUI thread.
class X11ClipboardOwner {
public:
    // An empty name means $DISPLAY.
    explicit X11ClipboardOwner(const QByteArray& displayName);
    ~X11ClipboardOwner();
    X11ClipboardOwner(const X11ClipboardOwner&) = delete;
    X11ClipboardOwner& operator=(const X11ClipboardOwner&) = delete;

    // False once the server has gone away.
    bool isOpen() const { return m_display != nullptr && !m_connection.isLost(); }
    unsigned long window() const { return m_window; }

    // Claims the clipboard at the given server time; false when another client's later claim stands.
    bool own(const Pasteboard::Item& targets, unsigned long timestamp);
    // Claims it without waiting for the server: claimTook() tells whether the claim stood.
    void claim(const Pasteboard::Item& targets, unsigned long timestamp);
    // Whether the last claim took the clipboard, asked of the server once.
    bool claimTook();
    // Leaves the clipboard without an owner, whoever had it.
    void release(unsigned long timestamp);
    // What is served, while the clipboard is ours.
    std::optional<Pasteboard::Item> contents() const;

private:
    void serve();
    void handle(const XEvent& event);
    void answerRequest(const XEvent& event);
    void wake();
    void discardClaimCheck();

    Display* m_display = nullptr;
    X11ConnectionGuard m_connection;
    unsigned long m_window = 0;
    unsigned long m_clipboard = 0;
    int m_wakeDescriptor = -1;

    mutable std::mutex m_mutex;
    // Set while the clipboard is ours.
    std::optional<X11SelectionAnswerer::Offer> m_offer;
    // The owner asked for right after the last claim, until its answer is taken.
    std::optional<xcb_get_selection_owner_cookie_t> m_claimCheck;
    bool m_claimTook = false;

    // Answers on the serving thread; only its offers are made elsewhere.
    X11SelectionAnswerer m_answerer;

    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
};
