#pragma once

#include <QByteArray>
#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;
typedef struct _XDisplay Display;

// The focused window of another program on the test display. Like an editor, it answers the paste
// keystroke by asking the clipboard's owner for the text, and keeps what arrives. Whatever the server sends
// it is handled as soon as the Qt event loop runs, so a wait on the loop wakes up when the text arrives.
class PasteTargetWindow {
public:
    explicit PasteTargetWindow(const QByteArray& displayName);
    ~PasteTargetWindow();
    PasteTargetWindow(const PasteTargetWindow&) = delete;
    PasteTargetWindow& operator=(const PasteTargetWindow&) = delete;

    bool isOpen() const { return m_display != nullptr; }
    // Handles what the server has sent so far; the text of the latest paste once it has arrived (empty when
    // the owner refused).
    std::optional<QByteArray> pastedText();
    // Handles everything the server sent before this call, keystrokes included.
    void sync();
    int pasteKeystrokes() const { return m_pasteKeystrokes; }

    // Runs each time a pasted text arrives.
    std::function<void(const QByteArray& text)> onPasted;

private:
    void handleEvents();
    void receive();

    Display* m_display = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    unsigned long m_window = 0;
    unsigned long m_clipboard = 0;
    unsigned long m_utf8String = 0;
    unsigned long m_property = 0;
    int m_pasteKeystrokes = 0;
    std::optional<QByteArray> m_pasted;
};
