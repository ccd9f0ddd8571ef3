/*
 * Draws a history row by hand and keeps its labels, colours and accessible state in line with its
 * style. setStyle() is the centre: it tells screen readers about a changed selection, sets or
 * animates the strength of the restored highlight and recolours the labels. The animation writes
 * that strength and asks for a repaint, and paintEvent() reads style and strength together. A
 * mouse release and the activation keys both end in the clicked() signal, leaving its effect to
 * whoever is connected.
 */
#include "snippets_window/HistoryRow.h"

#include "platform/ui/AccessibleContainer.h"
#include "platform/ui/SystemColorBinding.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/SystemSymbols.h"
#include "snippets_window/HistoryRowAccessible.h"
#include "snippets_window/WindowFonts.h"

#include <QAccessible>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

const qreal cornerRadius = 7;

QColor faded(QColor colour, qreal opacity) {
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

} // namespace

HistoryRow::HistoryRow(const QString& identifier, bool dashed, QWidget* parent)
    : QWidget(parent), m_dashed(dashed), m_animation(new QVariantAnimation(this)) {
    // Must come before anything asks for this row's accessible interface, or it would get the
    // generic one for widgets.
    HistoryRowAccessible::install();
    setObjectName(identifier);
    // Reachable with Tab, but a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 9, 10, 9);
    layout->setSpacing(8);
    m_text = new QVBoxLayout;
    m_text->setSpacing(2);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(WindowFonts::system(13, QFont::Medium));
    m_titleNote = new QLabel(this);
    m_titleNote->setTextFormat(Qt::PlainText);
    m_titleNote->setFont(WindowFonts::system(11));
    // The row's accessible name speaks its lines.
    AccessibleContainer::hide(m_title);
    AccessibleContainer::hide(m_titleNote);
    titleLine->addWidget(m_title, 0, Qt::AlignBaseline);
    titleLine->addWidget(m_titleNote, 0, Qt::AlignBaseline);
    titleLine->addStretch(1);
    m_text->addLayout(titleLine);
    layout->addLayout(m_text, 1);

    m_animation->setDuration(animationMilliseconds);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_restoredStrength = value.toReal();
        update();
    });
    applyColours();
}

// Setting the current style again does nothing, so a highlight that is still fading runs on
// undisturbed.
void HistoryRow::setStyle(Style style, bool animated) {
    if (style == m_style)
        return;
    const bool wasSelected = m_style == Style::selected;
    m_style = style;
    // Only a change into or out of the selected style is announced. Going from plain to compared,
    // for example, sends no event. The new style is stored before, so that a reader asking back at
    // once sees the new state.
    if (wasSelected != (style == Style::selected)) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    const qreal target = style == Style::restored ? 1 : 0;
    // A running fade has to stop even when no new one starts, or its next step would overwrite the
    // strength set below.
    m_animation->stop();
    if (animated && target != m_restoredStrength) {
        // Starts from the strength drawn now, so a fade interrupted at 0.4 goes back to 0 from 0.4
        // without a jump.
        m_animation->setStartValue(m_restoredStrength);
        m_animation->setEndValue(target);
        m_animation->start();
    } else {
        m_restoredStrength = target;
    }
    applyColours();
    update();
}

// Reuses the detail labels it has: going from three details to one deletes two labels, going back
// creates two. An empty note is hidden so that it takes no room in the title line.
void HistoryRow::setLines(const QString& title, const QString& titleNote, const QStringList& details) {
    m_title->setText(title);
    m_titleNote->setText(titleNote);
    m_titleNote->setVisible(!titleNote.isEmpty());
    // Deleting a label also takes it out of the layout.
    while (m_details.size() > details.size())
        delete m_details.takeLast();
    while (m_details.size() < details.size()) {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setFont(WindowFonts::system(11));
        label->setWordWrap(true);
        AccessibleContainer::hide(label);
        m_text->addWidget(label);
        label->show();
        m_details.append(label);
    }
    for (qsizetype index = 0; index < details.size(); ++index)
        m_details[index]->setText(details[index]);
    // Labels made above have no colours for the current style yet.
    applyColours();
}

QString HistoryRow::title() const {
    return m_title->text();
}

// Asks whether the note itself was hidden, not whether it is on screen, so the answer also holds
// while the row or its window is not shown.
QString HistoryRow::titleNote() const {
    return m_titleNote->isHidden() ? QString() : m_titleNote->text();
}

QStringList HistoryRow::details() const {
    QStringList texts;
    for (const QLabel* label : m_details)
        texts.append(label->text());
    return texts;
}

// The button is created on the first call; later calls rename it and return the same one. The row
// owns it.
QToolButton& HistoryRow::addTrashButton(const QString& accessibleName) {
    if (!m_trash) {
        m_trash = new QToolButton(this);
        m_trash->setAutoRaise(true);
        m_trash->setIconSize(QSize(13, 13));
        m_trash->setIcon(SystemSymbols::icon(QStringLiteral("trash"), &SystemColors::secondaryLabel));
        // Keeps the row's pointing hand from showing over the button, which does something other
        // than the row.
        m_trash->setCursor(Qt::ArrowCursor);
        static_cast<QHBoxLayout*>(layout())->addWidget(m_trash, 0, Qt::AlignTop);
    }
    m_trash->setAccessibleName(accessibleName);
    m_trash->setToolTip(accessibleName);
    return *m_trash;
}

void HistoryRow::applyColours() {
    const bool selected = m_style == Style::selected;
    // The selection is captured by value, so the function does not depend on this call's local
    // variables when it is used after the call. A later style change therefore has to bind new
    // functions.
    const SystemColorBinding::Colour primary = [selected] {
        return selected ? QColor(Qt::white) : QGuiApplication::palette().color(QPalette::WindowText);
    };
    const SystemColorBinding::Colour secondary = [selected] {
        return selected ? faded(QColor(Qt::white), 0.9) : SystemColors::secondaryLabel();
    };
    auto colour = [](QLabel* label, const SystemColorBinding::Colour& value) {
        SystemColorBinding::bind(*label, {QPalette::WindowText}, value);
    };
    colour(m_title, primary);
    colour(m_titleNote, secondary);
    for (QLabel* label : std::as_const(m_details))
        colour(label, secondary);
}

// Paints from back to front: the selected fill, the restored tint, the dashed outline and the
// accent outline. The labels are child widgets and appear above all of it.
void HistoryRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    if (m_style == Style::selected)
        painter.fillPath(shape, SystemColors::accent());
    // The tint stays faint even at full strength: alpha is scaled by 0.08 at strength 1 and by
    // 0.04 halfway through the fade.
    if (m_restoredStrength > 0)
        painter.fillPath(shape, faded(SystemColors::accent(), 0.08 * m_restoredStrength));
    // Half of the widest pen, 1.5, so that the stroke stays inside the row instead of being cut at
    // its edge. The radius shrinks by the same amount to keep the corners parallel.
    const QRectF inner = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath outline;
    outline.addRoundedRect(inner, cornerRadius - 0.75, cornerRadius - 0.75);
    // The compared style draws a solid outline along the same path, so the dashes give way to it.
    if (m_dashed && m_style != Style::compared) {
        QPen dashes(SystemColors::tertiaryLabel(), 1);
        dashes.setDashPattern({3, 2});
        painter.setPen(dashes);
        painter.drawPath(outline);
    }
    const qreal accentStrength = m_style == Style::compared ? 1 : m_restoredStrength;
    if (accentStrength > 0) {
        painter.setPen(QPen(faded(SystemColors::accent(), accentStrength), 1.5));
        painter.drawPath(outline);
    }
}

// Counts only when the button is let go inside the row, so dragging out before releasing cancels
// the click.
void HistoryRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// Returning early leaves the event accepted, so a parent does not act on the same key. Other keys
// go to the base class, which passes them on.
void HistoryRow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}
