/*
 * Shows a centred message over a list, driven by two separate paths. update() follows the filter
 * signals and chooses the texts or hides the overlay; cover() follows the geometry of the
 * viewport, which the event filter reports.
 */
#include "snippets_window/EmptyStateOverlay.h"

#include "platform/ui/SystemColors.h"
#include "platform/ui/SystemSymbols.h"
#include "snippets_window/SnippetsWindowModel.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

// The viewport's parent is the list and the next one up is the list's parent, so the list must
// already have been placed in a parent.
EmptyStateOverlay::EmptyStateOverlay(SnippetsWindowModel& model, QWidget* viewport)
    : QWidget(viewport->parentWidget()->parentWidget()), m_viewport(viewport), m_model(model) {
    setObjectName(QStringLiteral("snippets.emptyState"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->addStretch(1);
    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignCenter);
    m_title = new QLabel(this);
    m_detail = new QLabel(this);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    for (QLabel* label : {m_title, m_detail}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setForegroundRole(QPalette::PlaceholderText);
    }
    layout->addWidget(m_icon);
    layout->addWidget(m_title);
    layout->addWidget(m_detail);
    layout->addStretch(1);
    // Both are watched because moving the list shifts the viewport within the overlay's parent
    // without a move event for the viewport itself.
    viewport->installEventFilter(this);
    viewport->parentWidget()->installEventFilter(this);
    cover();
    connect(&model.list(), &SnippetListState::filteredRowsChanged, this, &EmptyStateOverlay::update);
    connect(&model.list(), &SnippetListState::searchTextChanged, this, &EmptyStateOverlay::update);
    connect(&model.list(), &SnippetListState::shortcutFilterChanged, this, &EmptyStateOverlay::update);
    update();
}

QString EmptyStateOverlay::title() const {
    // isHidden() tells whether hide() was called on the overlay itself, so the text can be read
    // even while the window is not yet shown.
    return isHidden() ? QString() : m_title->text();
}

QString EmptyStateOverlay::detail() const {
    return isHidden() ? QString() : m_detail->text();
}

bool EmptyStateOverlay::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        cover();
    // The events are only observed; false passes them on to their widget.
    return false;
}

void EmptyStateOverlay::cover() {
    // mapTo() needs an ancestor of the viewport. A list at (10, 40) with its viewport at (1, 1)
    // puts the overlay at (11, 41).
    setGeometry(QRect(m_viewport->mapTo(parentWidget(), QPoint(0, 0)), m_viewport->size()));
}

// Hides QWidget::update() by name: inside this class a plain update() chooses the message and does
// not request a repaint.
void EmptyStateOverlay::update() {
    using EmptyState = SnippetListState::EmptyState;
    const EmptyState state = m_model.list().emptyState();
    if (const auto* free = std::get_if<EmptyState::FreeShortcut>(&state.value)) {
        m_icon->setPixmap(SystemSymbols::image(QStringLiteral("magnifyingglass"), QSize(32, 32),
                                               SystemColors::secondaryLabel(), devicePixelRatioF()));
        m_icon->show();
        m_title->setText(QStringLiteral("No snippet uses ") + free->displayString);
        m_detail->setText(QStringLiteral("This shortcut is free."));
        m_detail->show();
        show();
        // Brings the overlay in front of siblings that were created after it.
        raise();
    } else if (std::holds_alternative<EmptyState::NoMatches>(state.value)) {
        m_icon->hide();
        m_title->setText(QStringLiteral("No matching snippets"));
        m_detail->clear();
        m_detail->hide();
        show();
        raise();
    } else {
        // The labels keep their old texts, which is why title() and detail() check isHidden().
        hide();
    }
}
