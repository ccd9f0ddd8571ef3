/*
 * Paints a flat push button as a piece of link text and hands its URL to openURL on a click.
 * Return goes through click() too, so there is one path to the link. Enter, leave and hide events
 * all meet in setHovered(), which keeps the underline, the cursor and the signal in step.
 */
#include "controls/LinkButton.h"

#include "platform/ui/AccessibleButton.h"
#include "platform/ui/DesktopStyle.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QPainter>

namespace {

// Room around the text for the focus ring.
constexpr int ringRoom = 2;

} // namespace

LinkButton::LinkButton(const QString& title, const QUrl& url, QWidget* parent)
    : QPushButton(title, parent), openURL([](const QUrl& link) { QDesktopServices::openUrl(link); }),
      m_url(url) {
    setFlat(true);
    // In a dialog a push button is auto-default unless told otherwise, and Return could then press
    // the link by mistake.
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleDescription(url.toString());
    AccessibleButton::markAsLink(*this);
    // openURL is looked up at each click, so one set after construction takes effect; an empty one
    // does nothing.
    connect(this, &QPushButton::clicked, this, [this] {
        if (openURL)
            openURL(m_url);
    });
}

QSize LinkButton::sizeHint() const {
    // Text of 80 × 16 gives 84 × 20, with the ring's room on every side.
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 2 * ringRoom, metrics.height() + 2 * ringRoom);
}

void LinkButton::setTextRole(QPalette::ColorRole role) {
    m_textRole = role;
    update();
}

void LinkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.setPen(palette().color(group, m_textRole));
    painter.drawText(rect().adjusted(ringRoom, ringRoom, -ringRoom, -ringRoom), Qt::AlignCenter, text());
    if (hasFocus())
        DesktopStyle::drawFocusRing(painter, rect(), palette(), {palette().color(QPalette::Window)});
}

void LinkButton::keyPressEvent(QKeyEvent* event) {
    // Return opens a link, as on the desktop's own links; QPushButton takes it only in a dialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void LinkButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    setHovered(true);
}

void LinkButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    setHovered(false);
}

void LinkButton::hideEvent(QHideEvent* event) {
    QPushButton::hideEvent(event);
    // A link that goes away under the pointer leaves no underline or hand cursor behind.
    setHovered(false);
}

void LinkButton::setHovered(bool hovered) {
    // Keeps hoveredChanged to real changes: hiding a link that the pointer has already left emits
    // nothing.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    QFont underlined = font();
    underlined.setUnderline(hovered);
    setFont(underlined);
    if (hovered)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    update();
    emit hoveredChanged(hovered);
}
