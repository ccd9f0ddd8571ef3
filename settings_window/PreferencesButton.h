#pragma once

#include <QToolButton>

class WindowRequests;

// A small "Settings…" button that asks for the settings window at its General pane.
class PreferencesButton : public QToolButton {
    Q_OBJECT
public:
    explicit PreferencesButton(WindowRequests& requests, QWidget* parent = nullptr);

    void open();

private:
    WindowRequests& m_requests;
};
