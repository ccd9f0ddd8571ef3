/*
 * Lays out a centred label and creates a WindowMarker for the preferences window. The model and
 * store are kept by reference, so both must outlive the view.
 */
#include "info_windows/OneWindowView.h"

#include "window_requests/WindowMarker.h"

#include <QLabel>
#include <QVBoxLayout>

OneWindowView::OneWindowView(OneWindowModel& model, SnippetStore& store, QWidget* parent)
    : QWidget(parent), m_model(model), m_store(store) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Keyquill"), this), 0, Qt::AlignCenter);
    new WindowMarker(this, AppWindow::preferences);
}
