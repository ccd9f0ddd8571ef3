#pragma once

#include "window_requests/AppWindow.h"

#include <QObject>
#include <QString>
#include <variant>

// Where every request to open one of the program's windows is posted. The window router is its one observer.
// The composition root builds the one the program uses.
class WindowRequests : public QObject {
    Q_OBJECT
public:
    // A window kind; the text "preferences" (the settings window at its general pane) or any other text (the
    // Snippets window); or nothing (the Snippets window).
    using Object = std::variant<std::monostate, AppWindow, QString>;

    // Posts the request; observers hear it at once and answer it later on the event loop.
    void post(const Object& object = {});

signals:
    void openSettingsRequest(const WindowRequests::Object& object);
};
