#pragma once

#include "library/Snippet.h"
#include "tests/app/DisplayObserver.h"
#include "tests/support/XvfbServer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class KeyquillProcess;
class X11ClipboardOwner;

// The built program's desktop for one test: a display of the test's own (Xvfb, no window manager), an
// observer of it, set as $DISPLAY for the helpers that open the default display, and a home folder for the
// program's data and settings. Keys are typed by xdotool through XTest, as a keyboard would.
class KeyquillDesktopTest : public testing::Test {
public:
    // Runs xdotool on the test display while the event loop runs.
    static bool xdotool(const QStringList& arguments);
    // The labels of a library file or of an export file's snippets, in order.
    static QStringList labelsIn(const QByteArray& file);
    // A new snippet whose text is its label in lower case.
    static Snippet labelled(const QString& label);
    static QByteArray readFile(const QString& path);

protected:
    KeyquillDesktopTest();
    ~KeyquillDesktopTest() override;
    void SetUp() override;
    void TearDown() override;

    QString dataFile(const QString& name) const;
    // The library file as a Keyquill that has not edited it yet writes it.
    void writeLibrary(const QList<Snippet>& snippets);
    // A later run: the Welcome window, which a first run also opens, stays away.
    void markWelcomeSeen();
    // The Snippets window once it is on screen with the keyboard; 0 when it never came. The window is titled
    // after its selected snippet, "Snippets" while none is selected.
    unsigned long waitForFocusedWindow(const QString& title);
    // Waits up to `patience` milliseconds for the window to have the keyboard once given it.
    bool giveKeyboard(unsigned long window, int patience = 30000);
    // The mapped windows with this title.
    static QList<unsigned long> visibleWindows(const QString& title);
    // Enters a path into the file dialog titled `title`, which has the keyboard, and accepts it.
    bool chooseInFileDialog(const QString& title, const QString& path);
    static void quit(KeyquillProcess& keyquill);

    XvfbServer server{QStringList{"-noreset"}};
    DisplayObserver observer{server.display()};
    QTemporaryDir home;
    // The path last entered into a file dialog, on the clipboard.
    std::unique_ptr<X11ClipboardOwner> clipboard;
};
