#pragma once

#include <QObject>
#include <QWidget>

// An invisible marker in a window's root view: each time the view is shown, `landed` runs with the window
// that hosts it.
class WindowMarker : public QObject {
public:
    explicit WindowMarker(QWidget* view);

protected:
    virtual void landed(QWidget* window) = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
