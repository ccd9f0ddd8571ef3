#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The desktop a test program's main builds before Qt starts: any of a private Xvfb, a private D-Bus daemon as
// the session (and system) bus, private data folders, a tray host and the offscreen platform's screens. Parts
// are started in the order Qt needs them, whatever order they were asked for in.
//     return PrivateDesktop("tray_tests").withFolders().withBuses().withXServer().runTests(argc, argv);
class PrivateDesktop {
public:
    // `programName` begins the messages of a desktop that did not start; the program's path by default.
    explicit PrivateDesktop(const char* programName = nullptr) : m_programName(programName) {}

    // A private Xvfb that Qt's xcb platform connects to; without it Qt runs offscreen.
    PrivateDesktop& withXServer();
    // A private dbus-daemon as the session bus.
    PrivateDesktop& withSessionBus();
    // The same daemon as the session and the system bus.
    PrivateDesktop& withBuses();
    // Data, settings and runtime folders in a temporary folder.
    PrivateDesktop& withFolders();
    // A tray host on the session bus, started from the given program; no desktop settings reach Qt.
    PrivateDesktop& withTrayHost(const char* watcherProgram);
    // The offscreen platform's screen layout (its JSON configuration file).
    PrivateDesktop& withOffscreenScreens(const QByteArray& configuration);
    // Leaves out the offscreen platform's notes that it cannot raise or size windows.
    PrivateDesktop& withoutOffscreenNotes();
    // A QGuiApplication instead of a QApplication, for programs that show no widgets.
    PrivateDesktop& withoutWidgets();

    // Starts the desktop, makes the application and runs every test; 1 when the desktop did not start.
    int runTests(int argc, char** argv);
    // The same with `body` in place of the tests (a benchmark's main); its result, or 1 as above.
    int run(int argc, char** argv, const std::function<int()>& body);

private:
    int fail(const char* what) const;

    const char* m_programName;
    bool m_xServer = false;
    bool m_sessionBus = false;
    bool m_systemBus = false;
    bool m_folders = false;
    const char* m_trayHost = nullptr;
    QByteArray m_offscreenScreens;
    bool m_quietOffscreen = false;
    bool m_widgets = true;
};
