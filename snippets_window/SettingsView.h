#pragma once

#include <QWidget>

class SnippetStore;
class SnippetsWindowModel;
class StatusCenter;

// The root view of the Snippets window, hosted by its scene and by the stand-alone window.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize minimumFrame{900, 560};

    SettingsView(SnippetStore& store, StatusCenter& statusCenter, SnippetsWindowModel& model,
                 QWidget* parent = nullptr);

private:
    SnippetStore& m_store;
    StatusCenter& m_statusCenter;
    SnippetsWindowModel& m_model;
};
