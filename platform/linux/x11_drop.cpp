/*
 * Plays the target's side of a drag over the window, with dc.dropSource as its state: the source
 * window that replies go to. Enter, position and drop messages set it; a leave message or the end
 * of the drop sets it back to 0. A drop message only requests the data, which comes later as a
 * SelectionNotify, so that event has to reach readX11Drop for the path to be read and the source
 * to get its XdndFinished.
 */
#include "platform/linux/x11_drop.h"

#include "platform/uri_list.h"

#include <X11/Xatom.h>

namespace {

constexpr long xdndVersion = 5;

Atom atom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

void sendToSource(Display* display, const DeviceContext& dc, const char* type, long l1, long l2,
                  long l3, long l4) {
    XEvent reply{};
    XClientMessageEvent& message = reply.xclient;
    message.type = ClientMessage;
    message.display = display;
    message.window = ::Window(dc.dropSource);
    message.message_type = atom(display, type);
    message.format = 32;
    // The first item names this window, so that the source can tell which target is answering.
    message.data.l[0] = long(dc.window);
    message.data.l[1] = l1;
    message.data.l[2] = l2;
    message.data.l[3] = l3;
    message.data.l[4] = l4;
    XSendEvent(display, message.window, False, NoEventMask, &reply);
    XFlush(display);
}

// The drop is over: accepted (the copy action) or not.
void finishDrop(Display* display, DeviceContext& dc, bool accepted) {
    sendToSource(display, dc, "XdndFinished", accepted ? 1 : 0,
                 accepted ? long(atom(display, "XdndActionCopy")) : 0, 0, 0);
    // Cleared only after the send, which takes its destination from this field.
    dc.dropSource = 0;
}

} // namespace

void advertiseX11Drop(Display* display, ::Window window) {
    // Xlib reads format-32 property data as an array of long, whatever the width of a long.
    const long version = xdndVersion;
    XChangeProperty(display, window, atom(display, "XdndAware"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
}

bool handleX11DropMessage(Display* display, DeviceContext& dc, const XClientMessageEvent& message) {
    const Atom type = message.message_type;
    if (message.format != 32)
        return false;
    if (type == atom(display, "XdndEnter")) {
        dc.dropSource = static_cast<unsigned long>(message.data.l[0]);
        return true;
    }
    if (type == atom(display, "XdndLeave")) {
        dc.dropSource = 0;
        return true;
    }
    if (type == atom(display, "XdndPosition")) {
        dc.dropSource = static_cast<unsigned long>(message.data.l[0]);
        // Taken anywhere in the window, as a copy; no more positions are needed.
        sendToSource(display, dc, "XdndStatus", 1, 0, 0, long(atom(display, "XdndActionCopy")));
        return true;
    }
    if (type == atom(display, "XdndDrop")) {
        dc.dropSource = static_cast<unsigned long>(message.data.l[0]);
        // The request carries the drop message's own timestamp and has the list put in QUOR_DROP
        // on this window. dropSource stays set, since readX11Drop accepts the answer only while it
        // is.
        XConvertSelection(display, atom(display, "XdndSelection"), atom(display, "text/uri-list"),
                          atom(display, "QUOR_DROP"), ::Window(dc.window), Time(message.data.l[2]));
        XFlush(display);
        return true;
    }
    return false;
}

bool readX11Drop(Display* display, DeviceContext& dc, const XSelectionEvent& selection,
                 std::string* path) {
    if (!dc.dropSource || selection.selection != atom(display, "XdndSelection"))
        return false;
    path->clear();
    if (selection.property != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length counts 4-byte units, so at most 65536 * 4 = 262144 bytes are read.
        if (XGetWindowProperty(display, ::Window(dc.window), selection.property, 0, 1 << 16, True,
                               AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
            data) {
            if (format == 8) {
                const auto paths =
                    filePathsFromUriList({reinterpret_cast<const char*>(data), count});
                if (!paths.empty())
                    *path = paths.front();
            }
            XFree(data);
        }
    }
    // A refused conversion or failed read comes here too, with an empty path, and is reported as
    // not accepted.
    finishDrop(display, dc, !path->empty());
    return true;
}
