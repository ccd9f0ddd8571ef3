#pragma once

#include <QByteArray>
#include <optional>

typedef struct _XDisplay Display;

// The focused window of another program on the test display. Like an editor, it answers the paste
// keystroke by asking the clipboard's owner for the text, and keeps what arrives.
class PasteTargetWindow {
public:
    explicit PasteTargetWindow(const QByteArray& displayName);
    ~PasteTargetWindow();
    PasteTargetWindow(const PasteTargetWindow&) = delete;
    PasteTargetWindow& operator=(const PasteTargetWindow&) = delete;

    bool isOpen() const { return m_display != nullptr; }
    // Handles what the server has sent so far; the pasted text once it has arrived (empty when the owner
    // refused).
    std::optional<QByteArray> pastedText();
    int pasteKeystrokes() const { return m_pasteKeystrokes; }

private:
    Display* m_display = nullptr;
    unsigned long m_window = 0;
    unsigned long m_clipboard = 0;
    unsigned long m_utf8String = 0;
    unsigned long m_property = 0;
    int m_pasteKeystrokes = 0;
    std::optional<QByteArray> m_pasted;
};
