#pragma once

#include <QWidget>

class PreferencesModel;
class SnippetsWindowModel;
class WelcomeWindowModel;

// The content of the Welcome window.
class WelcomeView : public QWidget {
    Q_OBJECT
public:
    WelcomeView(WelcomeWindowModel& model, SnippetsWindowModel& snippets, PreferencesModel& preferences,
                QWidget* parent = nullptr);

private:
    WelcomeWindowModel& m_model;
    SnippetsWindowModel& m_snippets;
    PreferencesModel& m_preferences;
};
