/*
 * Shows the credit sentence as three widgets in a row: a label, a link and another label. The
 * sentence is split once into parts, and the constructor turns them into widgets, routes link
 * presses through the replaceable openURL and binds the label colours. A change of the application
 * palette binds those colours again.
 */
#include "controls/BrandEndorsement.h"

#include "controls/BrandMarker.h"
#include "controls/BuildInfo.h"
#include "controls/LinkButton.h"
#include "platform/ui/SystemColorBinding.h"
#include "platform/ui/SystemColors.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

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
    // Split on first use and kept for the life of the program. A missing word gives an empty part,
    // since value() and mid() accept positions past the end.
    static const Parts parts = [] {
        const QStringList pieces = sentence.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        Parts split;
        split.prefix = pieces.value(0) + QLatin1Char(' ');
        split.maker = pieces.value(1);
        // All words after the second go into the suffix, so a longer sentence would still be shown
        // whole.
        split.suffix = QLatin1Char(' ') + pieces.mid(2).join(QLatin1Char(' '));
        return split;
    }();
    return parts;
}

BrandEndorsement::BrandEndorsement(QWidget* parent)
    : QWidget(parent), openURL([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    m_prefix = plainLabel(parts().prefix, this);
    m_link = new LinkButton(parts().maker, BuildInfo::makerSite(), this);
    // The accent colour, as the credit's maker name is drawn everywhere.
    m_link->setTextRole(QPalette::Highlight);
    // Looks up openURL when the link is pressed, not now, so a function assigned after
    // construction is the one called. An empty function makes the press do nothing.
    m_link->openURL = [this](const QUrl& url) {
        if (openURL)
            openURL(url);
    };
    m_suffix = plainLabel(parts().suffix, this);
    BrandMarker::attach(m_prefix, QStringLiteral("brand.endorsement.prefix"));
    BrandMarker::attach(m_link, QStringLiteral("brand.endorsement.link"));
    BrandMarker::attach(this, QStringLiteral("brand.endorsement"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The spaces between the words are already in the prefix and suffix texts; layout spacing
    // would widen the gaps.
    layout->setSpacing(0);
    layout->addWidget(m_prefix);
    layout->addWidget(m_link);
    layout->addWidget(m_suffix);
    // Never wraps or truncates.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    applyColors();
}

bool BrandEndorsement::isHovered() const {
    return m_link->isHovered();
}

void BrandEndorsement::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange)
        applyColors();
}

void BrandEndorsement::applyColors() {
    // Only the two labels are bound here; the link takes its colour from the Highlight role set in
    // the constructor.
    setTextColor(m_prefix, SystemColors::secondaryLabel);
    setTextColor(m_suffix, SystemColors::secondaryLabel);
}
