/*
 * Builds a bar with the status on the left and the counts on the right, and keeps it in step with
 * the model. The connected signals all lead to update(), which reads the whole state afresh rather
 * than tracking single changes, and settles m_form first because the label's behaviour follows
 * from it. The event filter then uses m_form to make the label act as a button and to pick the
 * dot's colour. The export message stands apart: it changes only through setExportMessage().
 */
#include "snippets_window/SnippetsFooter.h"

#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "platform/ui/AccessibleContainer.h"
#include "platform/ui/SystemColorBinding.h"
#include "platform/ui/SystemColors.h"
#include "snippets_window/SnippetsWindowModel.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int dotSide = 7;

QColor statusGreen() {
    return QColor(52, 199, 89);
}

} // namespace

SnippetsFooter::SnippetsFooter(SnippetsWindowModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("snippets.footer"));
    // The bar's height, or more where the status wraps to more lines than it holds (a narrow sidebar, a wide
    // font): the status is never cut. A fixed policy would hold it at the bar's height.
    setMinimumHeight(height);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    outer->addWidget(divider);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(6);
    outer->addLayout(row, 1);

    QFont small = font();
    // Scales with the widget's font: 13 points become 11.5, and 10 points about 8.8.
    small.setPointSizeF(small.pointSizeF() * 11.5 / 13.0);
    m_dot = new QWidget(this);
    m_dot->setFixedSize(dotSide, dotSide);
    // The dot is a bare widget with no painting of its own; eventFilter() draws it.
    m_dot->installEventFilter(this);
    AccessibleContainer::hide(m_dot);
    m_statusLabel = new QLabel(this);
    m_statusLabel->setFont(small);
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setForegroundRole(QPalette::PlaceholderText);
    m_statusLabel->installEventFilter(this);
    row->addWidget(m_dot);
    // The stretch gives the status the spare width, which leaves it room to wrap and pushes the
    // counts to the right edge.
    row->addWidget(m_statusLabel, 1);

    auto* counts = new QVBoxLayout;
    counts->setSpacing(2);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("snippets.footer.count"));
    m_exportMessage = new QLabel(this);
    for (QLabel* label : {m_count, m_exportMessage}) {
        label->setFont(small);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Held at their size hints, so the counts neither stretch nor shrink when the status needs
        // space.
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Passed as a function, so each call derives the colour from the palette of that moment:
        // the normal text colour at 45 percent opacity.
        SystemColorBinding::bind(*label, {QPalette::WindowText}, [] {
            QColor tertiary = QGuiApplication::palette().color(QPalette::WindowText);
            tertiary.setAlphaF(0.45);
            return tertiary;
        });
        counts->addWidget(label);
    }
    // While hidden it takes no room in the column, and the count stands there alone.
    m_exportMessage->hide();
    row->addLayout(counts);

    StatusCenter& board = model.statusCenter();
    // The update named here is the class's own, which hides QWidget::update(): it recomputes the
    // contents instead of just asking for a repaint.
    connect(&board, &StatusCenter::accessibilityGrantedChanged, this, &SnippetsFooter::update);
    connect(&board, &StatusCenter::conflictedSnippetIDsChanged, this, &SnippetsFooter::update);
    connect(&model.list(), &SnippetListState::footerTextChanged, this, &SnippetsFooter::update);
    connect(&model, &SnippetsWindowModel::changed, this, &SnippetsFooter::update);
    connect(&model.store(), &SnippetStore::draftRevisionChanged, this, &SnippetsFooter::update);
    connect(&model.store(), &SnippetStore::snippetsChanged, this, &SnippetsFooter::update);
    // The signals report later changes only, so this first call fills the labels.
    update();
}

QString SnippetsFooter::statusText(bool accessibilityGranted, qint64 failureCount, qint64 unsavedCount) {
    QString text = SnippetsWindowModel::registrationStatusText(accessibilityGranted, failureCount);
    if (unsavedCount > 0)
        text += QStringLiteral(" \u00B7 %1 with unsaved changes").arg(unsavedCount);
    return text;
}

// Reads the label back, so it gives the text as of the last update().
QString SnippetsFooter::statusText() const {
    return m_statusLabel->text();
}

QString SnippetsFooter::countText() const {
    return m_count->text();
}

// No value clears and hides the label. An empty string still counts as a message and leaves the
// label visible without text.
void SnippetsFooter::setExportMessage(const std::optional<QString>& message) {
    m_exportMessage->setText(message.value_or(QString()));
    m_exportMessage->setVisible(message.has_value());
}

void SnippetsFooter::update() {
    const StatusCenter& board = m_model.statusCenter();
    const qint64 failures = board.conflictedSnippetIDs().size();
    const qint64 unsaved = m_model.store().snippetsWithDrafts().size();
    const QString text = statusText(board.accessibilityGranted(), failures, unsaved);
    // A missing permission outranks failures: with it off and 3 conflicted snippets the form is
    // permissionOff, and the failures form shows only once it is granted.
    m_form = !board.accessibilityGranted() ? StatusForm::permissionOff
             : failures > 0                ? StatusForm::registrationFailures
                                           : StatusForm::ready;
    // Reads m_form, so it has to follow the assignment above.
    const bool button = isStatusButton();
    m_statusLabel->setText(text);
    m_statusLabel->setCursor(button ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Keyboard focus is needed for Return and Space to reach the label; as plain text it stays out
    // of the Tab order.
    m_statusLabel->setFocusPolicy(button ? Qt::StrongFocus : Qt::NoFocus);
    m_statusLabel->setAccessibleDescription(button ? permissionTooltip : QString());
    // The unsaved count lengthens the text, so only then may it wrap and make the footer taller.
    m_statusLabel->setWordWrap(unsaved > 0);
    m_statusLabel->setToolTip(button                                       ? permissionTooltip
                              : m_form == StatusForm::registrationFailures ? text
                                                                           : QString());
    // The colour is chosen while painting, so a changed form shows only after a repaint.
    m_dot->update();
    m_count->setText(m_model.list().footerText());
}

// Watches both children. The label reacts only while it is a button; in the other forms its events
// take the normal path.
bool SnippetsFooter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_statusLabel && isStatusButton()) {
        const bool clicked = event->type() == QEvent::MouseButtonRelease &&
                             static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        const bool pressed =
            event->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space ||
                                                  static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return);
        if (clicked || pressed) {
            openAccessibilitySettings();
            return true;
        }
    }
    if (watched == m_dot && event->type() == QEvent::Paint) {
        QPainter painter(m_dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_form == StatusForm::ready ? statusGreen() : SystemColors::orange());
        painter.drawEllipse(QRectF(0, 0, dotSide, dotSide));
        // The paint event ends here, so nothing else is drawn over the dot.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
