#pragma once

#include <QByteArray>
#include <vector>

typedef struct _XDisplay Display;

// Listens for key presses on another program's window beside that program (X lets several clients watch
// one window's keys), so a test sees exactly what the window was sent.
class KeyPressRecorder {
public:
    struct Press {
        // The key's symbol without modifiers ("v", not "V").
        unsigned long keySym = 0;
        unsigned state = 0;
    };

    KeyPressRecorder(const QByteArray& displayName, unsigned long window);
    ~KeyPressRecorder();
    KeyPressRecorder(const KeyPressRecorder&) = delete;
    KeyPressRecorder& operator=(const KeyPressRecorder&) = delete;

    // Every press the server has sent so far, modifier keys left out.
    std::vector<Press> presses();

private:
    Display* m_display = nullptr;
    std::vector<Press> m_presses;
};
