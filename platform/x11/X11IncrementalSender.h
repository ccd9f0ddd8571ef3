#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <vector>

typedef struct _XDisplay Display;

// Puts one target's data on a requestor's property: at once when it fits in one request, otherwise in
// chunks (INCR), one chunk each time the requestor deletes the property. Used on one thread only.
class X11IncrementalSender {
public:
    // Call once the connection is open: interns INCR and sizes the chunks to the server's request limit.
    void attach(Display* display);
    void send(unsigned long requestor, unsigned long property, unsigned long type, const QByteArray& data);
    // A requestor deleted a property: sends the next chunk, or ends its transfer with an empty one.
    void continueTransfer(unsigned long requestor, unsigned long property);
    // Ends transfers whose requestor stopped taking chunks for five seconds.
    void dropStalled();
    // Until the next transfer stalls; -1 without transfers.
    int millisecondsToNextExpiry() const;

private:
    struct Transfer {
        unsigned long requestor = 0;
        unsigned long property = 0;
        unsigned long type = 0;
        QByteArray data;
        qsizetype offset = 0;
        QDeadlineTimer expiry;
    };

    void endTransfer(std::vector<Transfer>::iterator transfer);

    Display* m_display = nullptr;
    unsigned long m_incrAtom = 0;
    qsizetype m_chunkSize = 0;
    std::vector<Transfer> m_transfers;
};
