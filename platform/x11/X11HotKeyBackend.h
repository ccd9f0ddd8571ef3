#pragma once

#include "platform/HotKeyBackend.h"

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <vector>

typedef struct _XDisplay Display;

// Hot keys as passive key grabs on the root window, through Qt's own X connection so that presses arrive
// in Qt's event stream. Each combination is grabbed with every state of Num Lock and Caps Lock.
// Without an X11 display (another Qt platform, or none) every registration is refused.
class X11HotKeyBackend : public HotKeyBackend, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Needs the QGuiApplication; destroy it before the application goes.
    X11HotKeyBackend();
    ~X11HotKeyBackend() override;

    // Qt runs on its xcb platform and its display is open.
    static bool isX11Available();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The type of the message that ends the program's own keystrokes (a ClientMessage).
    static constexpr const char* ownKeystrokesPostedAtom = "_KEYQUILL_OWN_KEYSTROKES_POSTED";
    // The program is about to post keystrokes of its own on another connection. Until that connection's
    // message arrives here, presses that reach the grabs are those keystrokes, never a hot key: a posted
    // paste chord that meets a grab (on a layout whose V sits on a shortcut's key) does not paste again.
    // Returns the window to send the message to right after the keystrokes; 0 without a display.
    unsigned long beginOwnKeystrokes();
    // The keystrokes were not posted, or their message cannot come.
    void abandonOwnKeystrokes();

protected:
    bool hasKeyPosition(int keyCode) const override;
    Outcome grab(Combination combination) override;
    void ungrab(Combination combination) override;

private:
    struct KeyEvent {
        std::uint8_t keyCode = 0;
        std::uint32_t time = 0;
    };

    void handleKeyPress(std::uint8_t keyCode, std::uint16_t state, std::uint32_t time);
    bool isRepeatOfHeldKey(std::uint8_t keyCode, std::uint32_t time);
    void handleMappingChange();
    std::vector<unsigned> lockVariants() const;
    unsigned numLockMask() const;

    Display* m_display = nullptr;
    unsigned long m_rootWindow = 0;
    unsigned m_numLockMask = 0;
    int m_xkbEventBase = -1;
    // Receives the message that ends the program's own keystrokes; never mapped.
    unsigned long m_ownKeystrokesWindow = 0;
    unsigned long m_ownKeystrokesPosted = 0;
    // Posts of the program's own keystrokes whose closing message has yet to arrive.
    int m_ownKeystrokesPending = 0;
    // The last release and press of a grabbed key, to tell the server's repeats of a held key.
    KeyEvent m_lastRelease;
    KeyEvent m_lastPress;
};
