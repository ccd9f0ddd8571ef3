/*
 * Turns a SelectionRequest event into a property written on the requestor's window and a
 * SelectionNotify sent back. attach() must come first: it interns the atoms that requests are
 * compared with and gives the sender its connection. makeOffer() pairs contents with atoms once,
 * and answer() looks targets up in that offer through putTarget(), either directly or pair by pair
 * through answerMultiple(). The property is written before the notification goes out, because the
 * requestor may read it as soon as it is told.
 */
#include "platform/x11/X11SelectionAnswerer.h"

#include <algorithm>
#include <climits>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

void X11SelectionAnswerer::attach(Display* display, bool answersMultiple) {
    m_display = display;
    m_answersMultiple = answersMultiple;
    char* names[] = {const_cast<char*>("CLIPBOARD"), const_cast<char*>("TARGETS"),
                     const_cast<char*>("TIMESTAMP"), const_cast<char*>("MULTIPLE"),
                     const_cast<char*>("ATOM_PAIR")};
    // Filled in the order of `names`, which the indices below rely on: a name added in the middle
    // shifts each one after it.
    Atom atoms[std::size(names)] = {};
    XInternAtoms(display, names, std::size(names), False, atoms);
    m_clipboard = atoms[0];
    m_targets = atoms[1];
    m_timestamp = atoms[2];
    m_multiple = atoms[3];
    m_atomPair = atoms[4];
    m_sender.attach(display);
}

X11SelectionAnswerer::Offer X11SelectionAnswerer::makeOffer(const Pasteboard::Item& contents,
                                                            unsigned long ownedSince) const {
    std::vector<QByteArray> names;
    std::vector<char*> namePointers;
    for (const Pasteboard::Entry& entry : contents)
        names.push_back(entry.type.toUtf8());
    // These pointers borrow the buffers held by `names`, so `names` has to stay alive and
    // unchanged until XInternAtoms returns.
    for (QByteArray& name : names)
        namePointers.push_back(name.data());
    // Sized to one atom per entry even before interning, since putTarget() uses an atom's position
    // as the index into the contents. With empty contents nothing is interned, and the offer still
    // answers TARGETS and TIMESTAMP.
    Offer offer{contents, std::vector<unsigned long>(names.size(), None), ownedSince};
    if (!names.empty())
        XInternAtoms(m_display, namePointers.data(), static_cast<int>(names.size()), False,
                     offer.atoms.data());
    return offer;
}

void X11SelectionAnswerer::answer(const XEvent& event, const Offer* offer) {
    const XSelectionRequestEvent& request = event.xselectionrequest;
    // Requestors from before ICCCM name no property: the target doubles as the property.
    const Atom property = request.property == None ? request.target : request.property;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = m_display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // None tells the requestor that the conversion was refused. It stays that way for a null
    // offer, another selection or an unknown target, so those requestors still get a reply instead
    // of waiting for one.
    reply.xselection.property = None;
    if (offer != nullptr && request.selection == m_clipboard) {
        if (m_answersMultiple && request.target == m_multiple) {
            // The list of pairs is read from this property, so the fallback to the target's name
            // cannot stand in for it here; a MULTIPLE request without a property is refused.
            if (request.property != None) {
                answerMultiple(request.requestor, request.property, *offer);
                reply.xselection.property = request.property;
            }
        } else if (putTarget(request.requestor, property, request.target, *offer)) {
            reply.xselection.property = property;
        }
    }
    XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
    // XSendEvent only queues the reply in Xlib's buffer; without the flush it could sit there
    // while the requestor waits.
    XFlush(m_display);
}

void X11SelectionAnswerer::answerMultiple(unsigned long requestor, unsigned long property,
                                          const Offer& offer) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* value = nullptr;
    // The length is in 32-bit units and large enough to fetch the whole list in one call. The
    // property is not deleted, as the outcome is written back to it below.
    if (XGetWindowProperty(m_display, requestor, property, 0, LONG_MAX / 4, False, AnyPropertyType, &type,
                           &format, &count, &remaining, &value) != Success ||
        value == nullptr)
        return;
    // Pairs of (target, property); a pair that cannot be converted gets None as its property.
    std::vector<long> pairs;
    // Xlib returns format 32 items as longs, whatever the size of a long. A trailing odd item is
    // dropped: a count of 5 keeps 4 items, which are two pairs, so the index + 1 below stays in
    // range.
    if (format == 32)
        pairs.assign(reinterpret_cast<long*>(value), reinterpret_cast<long*>(value) + count - count % 2);
    XFree(value);
    for (std::size_t index = 0; index < pairs.size(); index += 2) {
        const Atom target = static_cast<Atom>(pairs[index]);
        const Atom targetProperty = static_cast<Atom>(pairs[index + 1]);
        // A MULTIPLE inside a MULTIPLE is refused, which rules out recursion. The order of the
        // tests matters: putTarget() writes to the window, so it runs only once the pair is known
        // to be usable.
        if (targetProperty == None || target == m_multiple ||
            !putTarget(requestor, targetProperty, target, offer))
            pairs[index + 1] = None;
    }
    // Tells the requestor which pairs failed: (A, P, B, Q) with B not on offer goes back as (A, P,
    // B, None).
    XChangeProperty(m_display, requestor, property, m_atomPair, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(pairs.data()), static_cast<int>(pairs.size()));
}

// Returns false only for a target that is not on offer, and then leaves the requestor's window
// untouched.
bool X11SelectionAnswerer::putTarget(unsigned long requestor, unsigned long property, unsigned long target,
                                     const Offer& offer) {
    if (target == m_targets) {
        std::vector<long> offered{static_cast<long>(m_targets), static_cast<long>(m_timestamp)};
        if (m_answersMultiple)
            offered.push_back(static_cast<long>(m_multiple));
        offered.insert(offered.end(), offer.atoms.begin(), offer.atoms.end());
        XChangeProperty(m_display, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered.data()),
                        static_cast<int>(offered.size()));
        return true;
    }
    if (target == m_timestamp) {
        const long stamp = static_cast<long>(offer.ownedSince);
        XChangeProperty(m_display, requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&stamp), 1);
        return true;
    }
    // If two entries share a type, the first one is served. A match at atoms[2] sends the data of
    // contents[2].
    const auto found = std::find(offer.atoms.begin(), offer.atoms.end(), target);
    if (found == offer.atoms.end())
        return false;
    m_sender.send(requestor, property, target, offer.contents[found - offer.atoms.begin()].data);
    return true;
}
