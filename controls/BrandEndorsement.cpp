#include "controls/BrandEndorsement.h"

#include "controls/BrandMarker.h"
#include "controls/BuildInfo.h"
#include "platform/ui/SystemColorBinding.h"
#include "platform/ui/SystemColors.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace {

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void setTextColor(QLabel* label, SystemColorBinding::Colour color) {
    SystemColorBinding::bind(*label, {QPalette::WindowText}, std::move(color));
}

} // namespace

const BrandEndorsement::Parts& BrandEndorsement::parts() {
    static const Parts parts = [] {
        const QStringList pieces = sentence.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        Parts split;
        split.prefix = pieces.value(0) + QLatin1Char(' ');
        split.maker = pieces.value(1);
        split.suffix = QLatin1Char(' ') + pieces.mid(2).join(QLatin1Char(' '));
        return split;
    }();
    return parts;
}

BrandEndorsement::BrandEndorsement(QWidget* parent)
    : QWidget(parent), openURL([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    m_prefix = plainLabel(parts().prefix, this);
    m_link = plainLabel(parts().maker, this);
    m_suffix = plainLabel(parts().suffix, this);
    m_link->setAccessibleName(parts().maker);
    m_link->setAccessibleDescription(BuildInfo::makerSite().toString());
    m_link->installEventFilter(this);
    BrandMarker::attach(m_prefix, QStringLiteral("brand.endorsement.prefix"));
    BrandMarker::attach(m_link, QStringLiteral("brand.endorsement.link"));
    BrandMarker::attach(this, QStringLiteral("brand.endorsement"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_prefix);
    layout->addWidget(m_link);
    layout->addWidget(m_suffix);
    // Never wraps or truncates.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    applyColors();
}

bool BrandEndorsement::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_link)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        setHovered(true);
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        // A link that goes away under the pointer leaves no underline or hand cursor behind.
        setHovered(false);
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            m_link->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()) && openURL)
            openURL(BuildInfo::makerSite());
        break;
    default:
        break;
    }
    return false;
}

void BrandEndorsement::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange)
        applyColors();
}

void BrandEndorsement::setHovered(bool hovered) {
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    QFont font = m_link->font();
    font.setUnderline(hovered);
    m_link->setFont(font);
    if (hovered)
        m_link->setCursor(Qt::PointingHandCursor);
    else
        m_link->unsetCursor();
}

void BrandEndorsement::applyColors() {
    setTextColor(m_prefix, SystemColors::secondaryLabel);
    setTextColor(m_suffix, SystemColors::secondaryLabel);
    setTextColor(m_link, [] { return QGuiApplication::palette().color(QPalette::Highlight); });
}
