#pragma once

#include <QByteArray>
#include <QPoint>

typedef struct _XDisplay Display;

// Another program's window covering the test display, holding the keyboard focus. It counts the mouse
// presses that reach it and can click anywhere through XTest, as the user's mouse would.
class ClickTargetWindow {
public:
    explicit ClickTargetWindow(const QByteArray& displayName);
    ~ClickTargetWindow();
    ClickTargetWindow(const ClickTargetWindow&) = delete;
    ClickTargetWindow& operator=(const ClickTargetWindow&) = delete;

    bool isOpen() const { return m_display != nullptr; }
    void click(const QPoint& where);
    // Handles what the server has sent so far.
    int presses();
    bool hasFocus() const;

private:
    Display* m_display = nullptr;
    unsigned long m_window = 0;
    int m_presses = 0;
};
