#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>

typedef struct _XDisplay Display;

// Another client on the test display that looks at the top-level windows as the server sees them; while it
// exists, X errors about windows that have gone are ignored in this process. Without a
// window manager the server's own word is all there is: a window is in front when it is the last mapped
// child of the root window in stacking order, and it is active when it holds the input focus.
class DisplayObserver {
public:
    explicit DisplayObserver(const QByteArray& displayName);
    ~DisplayObserver();
    DisplayObserver(const DisplayObserver&) = delete;
    DisplayObserver& operator=(const DisplayObserver&) = delete;

    bool isOpen() const { return m_display != nullptr; }

    // A top-level window with this title (its _NET_WM_NAME, or else WM_NAME), a shown framed one first; 0
    // when none.
    unsigned long findWindow(const QString& title);
    int countWindows(const QString& title);
    // The mapped top-level windows, menus included, that the process with this id made (_NET_WM_PID).
    QList<unsigned long> viewableWindowsOf(qint64 processId);
    bool isViewable(unsigned long window);
    // The sizes of the pictures a window offers the desktop as its icon (_NET_WM_ICON).
    QList<QSize> iconSizes(unsigned long window);
    QSize size(unsigned long window);
    // The mapped top-level window in front of all others; 0 when none is mapped.
    unsigned long frontWindow();
    unsigned long inputFocus();
    unsigned long clipboardOwner();

    // Maps a window of this client's own in front of the others and gives it the input focus, as another
    // program the user turned to would be.
    unsigned long openFocusedWindow();
    // Asks a window to close the way a window manager's close button does (WM_DELETE_WINDOW).
    void askToClose(unsigned long window);

private:
    QString title(unsigned long window);
    qint64 processOf(unsigned long window);

    Display* m_display = nullptr;
    unsigned long m_ownWindow = 0;
};
