#include "snippets_window/SettingsView.h"

#include "window_requests/WindowMarker.h"

#include <QLabel>
#include <QVBoxLayout>

SettingsView::SettingsView(SnippetStore& store, StatusCenter& statusCenter, SnippetsWindowModel& model,
                           QWidget* parent)
    : QWidget(parent), m_store(store), m_statusCenter(statusCenter), m_model(model) {
    setMinimumSize(minimumFrame);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Snippets"), this), 0, Qt::AlignCenter);
    new WindowMarker(this, AppWindow::snippets);
}
