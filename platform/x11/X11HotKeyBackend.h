#pragma once

#include "platform/HotKeyBackend.h"

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <vector>

typedef struct _XDisplay Display;

// Hot keys as passive key grabs on the root window, through Qt's own X connection so that presses arrive
// in Qt's event stream. Each combination is grabbed with every state of Num Lock and Caps Lock.
// Without an X11 display (another Qt platform, or none) every registration fails with paramErr.
class X11HotKeyBackend : public HotKeyBackend, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Needs the QGuiApplication; destroy it before the application goes.
    X11HotKeyBackend();
    ~X11HotKeyBackend() override;

    // Qt runs on its xcb platform and its display is open.
    static bool isX11Available();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    bool hasKeyPosition(int keyCode) const override;
    int grab(Combination combination) override;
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
    // The last release and press of a grabbed key, to tell the server's repeats of a held key.
    KeyEvent m_lastRelease;
    KeyEvent m_lastPress;
};
