#pragma once

#include <vector>

typedef struct _XDisplay Display;

// A second X client on the test display: it types through XTest, holds grabs of its own as another
// application would, and changes keyboard settings. Every request is synced, so the server has acted on
// it when the call returns.
class X11TestClient {
public:
    X11TestClient();
    ~X11TestClient();
    X11TestClient(const X11TestClient&) = delete;
    X11TestClient& operator=(const X11TestClient&) = delete;

    Display* display() const { return m_display; }

    // X11 keycodes of the left-hand modifier keys for a Carbon modifier mask.
    std::vector<int> modifierKeys(int carbonModifiers) const;
    void pressKeys(const std::vector<int>& keyCodes);
    // Releases in the reverse order.
    void releaseKeys(const std::vector<int>& keyCodes);
    void typeCombination(int x11KeyCode, int carbonModifiers);

    // The X error the grab caused, or Success.
    int grabKey(int x11KeyCode, unsigned x11Modifiers);
    void ungrabKey(int x11KeyCode, unsigned x11Modifiers);
    bool canGrabKeyboard();

    // Toggles the lock keys with key presses until their state is as asked.
    void setLocks(bool numLock, bool capsLock);
    unsigned lockedModifiers() const;
    unsigned numLockMask() const;
    // Moves the Num Lock key to another modifier (Mod2Mask, Mod3Mask...).
    void moveNumLockTo(unsigned modifierMask);

    void setAutoRepeat(bool on, unsigned delayMilliseconds = 660, unsigned intervalMilliseconds = 40);

private:
    Display* m_display = nullptr;
};
