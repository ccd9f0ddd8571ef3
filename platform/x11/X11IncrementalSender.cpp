/*
 * Writes data to another client's window property, whole or in pieces. A large send only announces
 * the size and queues a transfer; each continueTransfer call then writes one chunk and restarts
 * that transfer's deadline. Finished and stalled transfers both leave through endTransfer. Call
 * attach first, as it sets the display and chunk size.
 */
#include "platform/x11/X11IncrementalSender.h"

#include <algorithm>
#include <climits>

#include <X11/Xlib.h>

namespace {

constexpr qsizetype largestChunk = 256 * 1024;
// A requestor that stops taking chunks for this long has gone away.
constexpr int stalledTransferMilliseconds = 5000;

} // namespace

void X11IncrementalSender::attach(Display* display) {
    m_display = display;
    m_incrAtom = XInternAtom(display, "INCR", False);
    long maximumRequest = XExtendedMaxRequestSize(display);
    if (maximumRequest == 0)
        maximumRequest = XMaxRequestSize(display);
    // Request sizes count 4-byte units, and 1024 bytes stay free for the request's own fields: a
    // limit of 65535 gives 261116 bytes.
    m_chunkSize = std::min<qsizetype>(largestChunk, maximumRequest * 4 - 1024);
}

void X11IncrementalSender::send(unsigned long requestor, unsigned long property, unsigned long type,
                                const QByteArray& data) {
    if (data.size() <= m_chunkSize) {
        XChangeProperty(m_display, requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.constData()),
                        static_cast<int>(data.size()));
        return;
    }
    // Watch the requestor's property before announcing INCR, or its first deletion could slip by.
    XSelectInput(m_display, requestor, PropertyChangeMask);
    // Xlib reads format 32 data as an array of long, even where long has 64 bits.
    const long announcedSize = static_cast<long>(data.size());
    XChangeProperty(m_display, requestor, property, m_incrAtom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&announcedSize), 1);
    m_transfers.push_back({requestor, property, type, data, 0, QDeadlineTimer(stalledTransferMilliseconds)});
}

void X11IncrementalSender::continueTransfer(unsigned long requestor, unsigned long property) {
    const auto transfer =
        std::find_if(m_transfers.begin(), m_transfers.end(), [&](const Transfer& candidate) {
            return candidate.requestor == requestor && candidate.property == property;
        });
    if (transfer == m_transfers.end())
        return;
    // Reaches 0 once all is sent: with 261116-byte chunks, 600000 bytes go as 261116, 261116,
    // 77768 and 0.
    const qsizetype length = std::min(m_chunkSize, transfer->data.size() - transfer->offset);
    XChangeProperty(m_display, requestor, property, transfer->type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(transfer->data.constData() + transfer->offset),
                    static_cast<int>(length));
    XFlush(m_display);
    if (length == 0) {
        endTransfer(transfer);
        return;
    }
    transfer->offset += length;
    transfer->expiry = QDeadlineTimer(stalledTransferMilliseconds);
}

void X11IncrementalSender::endTransfer(std::vector<Transfer>::iterator transfer) {
    // Copied first, because erasing invalidates the iterator.
    const unsigned long requestor = transfer->requestor;
    m_transfers.erase(transfer);
    // The event selection covers the whole window, so clearing it early would stall another
    // transfer to the same requestor.
    const bool stillInUse =
        std::any_of(m_transfers.begin(), m_transfers.end(),
                    [requestor](const Transfer& other) { return other.requestor == requestor; });
    if (!stillInUse) {
        XSelectInput(m_display, requestor, NoEventMask);
        XFlush(m_display);
    }
}

void X11IncrementalSender::dropStalled() {
    for (auto transfer = m_transfers.begin(); transfer != m_transfers.end();) {
        if (transfer->expiry.hasExpired()) {
            endTransfer(transfer);
            // The erase invalidated the iterator, so the scan restarts; each restart follows a
            // removal, so it ends.
            transfer = m_transfers.begin();
        } else {
            ++transfer;
        }
    }
}

int X11IncrementalSender::millisecondsToNextExpiry() const {
    if (m_transfers.empty())
        return -1;
    // Starting at INT_MAX keeps the cast in range; an expired transfer gives 0.
    qint64 soonest = INT_MAX;
    for (const Transfer& transfer : m_transfers)
        soonest = std::min(soonest, transfer.expiry.remainingTime());
    return static_cast<int>(soonest);
}
