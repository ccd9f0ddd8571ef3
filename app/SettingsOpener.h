#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>

class OneWindowModel;
class WelcomeWindowModel;
class WindowFront;
class WindowOpenDispatcher;
class WindowRegistry;

// An invisible helper that hands the window router its seven opening operations, bound to this opener's
// open-window action, each time it is shown; its first showing in a launch also offers the Welcome window,
// which opens on the next turn of the event loop, after the window that offers it.
// It is the menu-bar icon's (whose owner calls appear() when the icon is shown) and sits behind the settings
// and Snippets windows.
class SettingsOpener : public QObject {
    Q_OBJECT
public:
    // Opens (or brings back) the scene with the given identifier: "snippets", "preferences", "whatsNew",
    // "welcome".
    using OpenWindowAction = std::function<void(const QString& sceneIdentifier)>;

    // `settings` takes the pane a settings kind shows; `front` fronts the windows asked for, which `windows`
    // know.
    SettingsOpener(OpenWindowAction openWindow, WindowOpenDispatcher& dispatcher, WelcomeWindowModel& welcome,
                   OneWindowModel& settings, WindowFront& front, const WindowRegistry& windows,
                   QObject* parent = nullptr);

    // The menu-bar icon: the bundled "MenuBarIcon" as a mask image, or the "keyboard" symbol without it.
    static QIcon menuBarIcon();

    // What happens each time the opener is shown.
    void appear();

    OpenWindowAction openWindow;

private:
    void offerWelcome();
    void openWelcome();
    void install();

    WindowOpenDispatcher& m_dispatcher;
    WelcomeWindowModel& m_welcome;
    OneWindowModel& m_settings;
    WindowFront& m_front;
    const WindowRegistry& m_windows;
};
