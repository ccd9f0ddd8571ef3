/*
 * Builds a centred column of icon, name, tagline and version once, in the constructor, and paints
 * the rounded box behind it. The texts share one helper that makes them white, since they have to
 * be read against the fixed fill and not the palette's window color. The version line comes from
 * the bundle's information by way of `versionLine`.
 */
#include "settings_window/AboutBrandBlock.h"

#include "controls/BrandMarker.h"
#include "controls/BuildInfo.h"
#include "platform/ui/AccessibleContainer.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Plain text keeps any markup characters in `text` as they are. QLabel draws with the WindowText
// role, so changing that one color in the label's own palette is enough.
QLabel* whiteLabel(const QString& text, int pixelSize, bool bold, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

} // namespace

// A missing value is replaced on its own: without a short version but with build 42 this gives
// "Version Unknown (42)".
QString AboutBrandBlock::versionLine(const QVariantMap& info) {
    return QStringLiteral("Version ") + BuildInfo::textOrUnknown(info, BuildInfo::shortVersionKey) +
           QStringLiteral(" (") + BuildInfo::textOrUnknown(info, BuildInfo::buildNumberKey) +
           QStringLiteral(")");
}

AboutBrandBlock::AboutBrandBlock(QWidget* parent) : QWidget(parent) {
    setFixedHeight(height);
    BrandMarker::attach(this, QStringLiteral("about.brand"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(14);
    // This stretch and the one at the end share the spare height, which keeps the column in the
    // middle of the fixed 300 pixels.
    layout->addStretch();
    // A build without an application icon shows the name alone.
    const QIcon applicationIcon = QGuiApplication::windowIcon();
    if (!applicationIcon.isNull()) {
        auto* icon = new QLabel(this);
        // The size is in logical pixels, so a ratio of 2 asks for 192 device pixels. The icon may
        // only have a smaller image; the fixed size and scaled contents stretch it to 96 by 96 all
        // the same.
        icon->setPixmap(applicationIcon.pixmap(QSize(96, 96), devicePixelRatioF()));
        icon->setFixedSize(96, 96);
        icon->setScaledContents(true);
        AccessibleContainer::hide(icon);
        layout->addWidget(icon, 0, Qt::AlignHCenter);
    }
    layout->addWidget(whiteLabel(QStringLiteral("Keyquill"), 42, true, this));
    layout->addWidget(whiteLabel(QStringLiteral("Frequent typing made easy."), 20, false, this));
    QLabel* version = whiteLabel(versionLine(BuildInfo::mainBundleInfo()), 12, false, this);
    BrandMarker::attach(version, QStringLiteral("about.version"));
    layout->addWidget(version);
    layout->addStretch();
}

// A widget paints before its children, so the labels land on top of the fill. The corners outside
// the 16-pixel curves stay unpainted and show what is behind.
void AboutBrandBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(box, fill);
}
