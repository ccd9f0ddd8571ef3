#include "info_windows/ReleaseNotesView.h"

#include "info_windows/ReleaseNotesIdentity.h"

#include <QLabel>
#include <QVBoxLayout>

ReleaseNotesView::ReleaseNotesView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("What's New"), this), 0, Qt::AlignCenter);
    new ReleaseNotesIdentity::Marker(this);
}
