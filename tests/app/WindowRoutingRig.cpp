#include "tests/app/WindowRoutingRig.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

WindowRoutingRig::WindowRoutingRig()
    : scenes(dispatcher, front,
             {snippetsModel, board, settings, welcome, preferences, requests,
              [](QWidget* parent, std::function<void(int, int)>, std::function<void(RecordingEndReason)>) {
                  return new QWidget(parent);
              }}),
      m_windowsBefore(QApplication::topLevelWidgets()) {
    welcome.readSeen = [] { return true; };
    front.activate = [this] { ++activations; };
    front.isKeyAndActive = [this](QWidget* window) { return window == keyWindow; };
}

WindowRoutingRig::~WindowRoutingRig() {
    front.cancel();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!m_windowsBefore.contains(window))
            delete window;
    }
}

void WindowRoutingRig::runDue() {
    advance(0);
}

void WindowRoutingRig::advance(double seconds) {
    clock.advance(seconds);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool WindowRoutingRig::takeFrontRequest() {
    const bool requested = front.request().has_value();
    front.cancel();
    return requested;
}
