#pragma once

#include <QWidget>

class PreferencesModel;
class SnippetsWindowModel;
class WelcomeWindowModel;

// The content of the Welcome window.
class WelcomeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentWidth = 500;

    WelcomeView(WelcomeWindowModel& model, SnippetsWindowModel& snippets, PreferencesModel& preferences,
                QWidget* parent = nullptr);

    // Fixes the Welcome window's width at 500 (its height stays free); nothing without a Welcome window.
    static void fitWindow();

private:
    WelcomeWindowModel& m_model;
    SnippetsWindowModel& m_snippets;
    PreferencesModel& m_preferences;
};
