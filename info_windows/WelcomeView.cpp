#include "info_windows/WelcomeView.h"

#include "info_windows/WelcomeWindowIdentity.h"

#include <QLabel>
#include <QVBoxLayout>

WelcomeView::WelcomeView(WelcomeWindowModel& model, SnippetsWindowModel& snippets,
                         PreferencesModel& preferences, QWidget* parent)
    : QWidget(parent), m_model(model), m_snippets(snippets), m_preferences(preferences) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Welcome to Keyquill"), this), 0, Qt::AlignCenter);
    new WelcomeWindowIdentity::Marker(this);
}
