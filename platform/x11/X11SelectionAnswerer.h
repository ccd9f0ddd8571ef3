#pragma once

#include "platform/Pasteboard.h"
#include "platform/x11/X11IncrementalSender.h"

#include <vector>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

// Answers other clients' requests for the clipboard while we own it: TARGETS, TIMESTAMP, optionally
// MULTIPLE, and the contents under their own names, large ones in chunks. Used on one thread only.
class X11SelectionAnswerer {
public:
    // What we serve while the clipboard is ours.
    struct Offer {
        Pasteboard::Item contents;
        // One atom per entry of `contents`, in the same order.
        std::vector<unsigned long> atoms;
        unsigned long ownedSince = 0;
    };

    // Call once the connection is open.
    void attach(Display* display, bool answersMultiple);
    Offer makeOffer(const Pasteboard::Item& contents, unsigned long ownedSince) const;
    // Replies to one SelectionRequest event; without an offer the request is refused.
    void answer(const XEvent& request, const Offer* offer);
    X11IncrementalSender& sender() { return m_sender; }

private:
    void answerMultiple(unsigned long requestor, unsigned long property, const Offer& offer);
    bool putTarget(unsigned long requestor, unsigned long property, unsigned long target, const Offer& offer);

    Display* m_display = nullptr;
    bool m_answersMultiple = false;
    unsigned long m_clipboard = 0;
    unsigned long m_targets = 0;
    unsigned long m_timestamp = 0;
    unsigned long m_multiple = 0;
    unsigned long m_atomPair = 0;
    X11IncrementalSender m_sender;
};
