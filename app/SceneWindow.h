#pragma once

#include <QWidget>
#include <functional>

// A top-level window of one of the program's scenes: hosts the scene's root view and runs the scene's own
// work each time it is shown.
class SceneWindow : public QWidget {
    Q_OBJECT
public:
    SceneWindow(QWidget* rootView, std::function<void(QWidget* window)> onShown);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<void(QWidget*)> m_onShown;
};
