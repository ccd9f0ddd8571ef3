#include "controls/BrandFooter.h"

#include "controls/BrandEndorsement.h"
#include "controls/BrandMarker.h"
#include "controls/CopyrightLine.h"
#include "platform/ui/AccessibleContainer.h"
#include "platform/ui/SystemColorBinding.h"
#include "platform/ui/SystemColors.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

// Starts from the application font, so family and style follow it; just the size and weight are
// fixed, in pixels.
QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

BrandFooter::BrandFooter(bool showsCopyright, QWidget* parent, const QVariantMap& info) : QWidget(parent) {
    setFixedHeight(barHeight);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto* icon = new QLabel(this);
    // Asks for the pixmap at the screen's pixel ratio to keep the icon sharp: at ratio 2, 22
    // points are 44 device pixels. The label scales whatever size comes back.
    icon->setPixmap(QApplication::windowIcon().pixmap(QSize(22, 22), devicePixelRatioF()));
    icon->setFixedSize(22, 22);
    icon->setScaledContents(true);
    AccessibleContainer::hide(icon);

    auto* name = new QLabel(QStringLiteral("Keyquill"), this);
    name->setFont(systemFont(12, QFont::DemiBold));

    auto* credit = new QWidget(this);
    credit->setFont(systemFont(12));
    auto* creditLayout = new QHBoxLayout(credit);
    creditLayout->setContentsMargins(0, 0, 0, 0);
    creditLayout->setSpacing(0);
    m_endorsement = new BrandEndorsement(credit);
    creditLayout->addWidget(m_endorsement);
    if (showsCopyright) {
        m_copyright = new QLabel(copyrightLine(info), credit);
        m_copyright->setTextFormat(Qt::PlainText);
        creditLayout->addWidget(m_copyright);
    }

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(26, 0, 26, 0);
    layout->setSpacing(8);
    // The stretch takes all spare width, which pushes the icon, name and credit to the far end.
    layout->addStretch(1);
    layout->addWidget(icon);
    layout->addWidget(name);
    layout->addWidget(credit);
    BrandMarker::attach(this, QStringLiteral("brand.footer"));
    applyColors();
}

void BrandFooter::paintEvent(QPaintEvent*) {
    // A hairline of one device pixel between the bar and the content above it.
    QPainter painter(this);
    // In logical units: at a pixel ratio of 2 the height is 0.5, which covers one device pixel.
    const qreal lineHeight = 1.0 / devicePixelRatioF();
    painter.fillRect(QRectF(0, 0, width(), lineHeight), SystemColors::separator());
}

void BrandFooter::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange)
        applyColors();
}

void BrandFooter::applyColors() {
    if (m_copyright == nullptr)
        return;
    SystemColorBinding::bind(*m_copyright, {QPalette::WindowText}, SystemColors::secondaryLabel);
}
