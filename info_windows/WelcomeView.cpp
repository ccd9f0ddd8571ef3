#include "info_windows/WelcomeView.h"

#include "window_requests/WindowMarker.h"

#include <QLabel>
#include <QVBoxLayout>

WelcomeView::WelcomeView(WelcomeWindowModel& model, SnippetsWindowModel& snippets,
                         PreferencesModel& preferences, QWidget* parent)
    : QWidget(parent), m_model(model), m_snippets(snippets), m_preferences(preferences) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Welcome to Keyquill"), this), 0, Qt::AlignCenter);
    new WindowMarker(this, AppWindow::welcome, [](QWidget*) { fitWindow(); });
}

void WelcomeView::fitWindow() {
    QWidget* window = AppWindow(AppWindow::welcome).window();
    if (!window)
        return;
    // A fixed size is how a window stops being resizable here; the height stays what it is.
    window->setFixedSize(contentWidth, window->height());
}
