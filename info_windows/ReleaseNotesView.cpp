#include "info_windows/ReleaseNotesView.h"

#include "window_requests/WindowMarker.h"

#include <QLabel>
#include <QVBoxLayout>

ReleaseNotesView::ReleaseNotesView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("What's New"), this), 0, Qt::AlignCenter);
    new WindowMarker(this, AppWindow::whatsNew);
}
