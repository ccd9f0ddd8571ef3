/*
 * Builds the centred placeholder once and afterwards changes only its texts and whether its button
 * can be used. update() derives these from the store and the view mode, and runs at construction
 * and whenever either signals a change. The save state takes a separate path: the owner pushes it
 * in through setSaveState(), which hands it to the embedded view.
 */
#include "snippets_window/NoSelectionPlaceholder.h"

#include "library/SnippetStore.h"
#include "platform/ui/SystemSymbols.h"
#include "snippets_window/SaveStateView.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "snippets_window/SnippetsWindowSymbols.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int circleSide = 84;
constexpr int symbolSide = 38;

// Draws the symbol in the accent colour on a disc of the same colour at 12 percent opacity.
QPixmap placeholderIcon(const QColor& accent, qreal ratio) {
    // The pixmap holds device pixels while the painting below uses logical ones: at a ratio of 2
    // it is 168 pixels wide, yet still drawn as 84. The ratio has to be set before the painter
    // opens for that scaling to apply.
    QPixmap pixmap(QSize(circleSide, circleSide) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = accent;
    fill.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(0, 0, circleSide, circleSide));
    // Centres the symbol: (84 - 38) / 2 leaves 23 on each side.
    const qreal offset = (circleSide - symbolSide) / 2.0;
    painter.drawPixmap(QPointF(offset, offset),
                       SystemSymbols::image(QStringLiteral("keyboard.macwindow"),
                                            QSize(symbolSide, symbolSide), accent, ratio));
    return pixmap;
}

} // namespace

NoSelectionPlaceholder::NoSelectionPlaceholder(SnippetsWindowModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("snippets.placeholder"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(14);
    // Together with the equal stretch at the end, this keeps the group vertically centred.
    layout->addStretch(1);
    m_icon = new QLabel(this);
    m_icon->setPixmap(placeholderIcon(palette().color(QPalette::Highlight), devicePixelRatioF()));
    m_title = new QLabel(this);
    QFont titleFont = m_title->font();
    // Scales relative to the default font: a 13 point default gives a 15 point title, and other
    // defaults keep the proportion.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 15.0 / 13.0);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_hint = new QLabel(this);
    m_hint->setForegroundRole(QPalette::PlaceholderText);
    m_add = new QPushButton(SnippetsWindowSymbols::icon(QStringLiteral("plus"), QPalette::HighlightedText),
                            QStringLiteral("Add snippet"), this);
    m_add->setObjectName(QStringLiteral("snippets.placeholder.add"));
    // Prominent while it can be used; a disabled button keeps the palette's disabled colours.
    QPalette prominent = m_add->palette();
    // The disabled group is left out on purpose, which is what lets the button lose its prominence
    // when update() disables it.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        prominent.setColor(group, QPalette::Button, prominent.color(group, QPalette::Highlight));
        prominent.setColor(group, QPalette::ButtonText, prominent.color(group, QPalette::HighlightedText));
    }
    m_add->setPalette(prominent);
    connect(m_add, &QPushButton::clicked, &model, &SnippetsWindowModel::newSnippet);
    m_saveState = new SaveStateView(model.statusCenter(), model.alertPresenter(), this);
    m_saveState->setObjectName(QStringLiteral("snippets.saveState"));
    for (QWidget* child : std::initializer_list<QWidget*>{m_icon, m_title, m_hint, m_add, m_saveState})
        layout->addWidget(child, 0, Qt::AlignHCenter);
    for (QLabel* label : {m_title, m_hint})
        label->setTextFormat(Qt::PlainText);
    layout->addStretch(1);

    connect(&model.store(), &SnippetStore::snippetsChanged, this, &NoSelectionPlaceholder::update);
    connect(&model.list(), &SnippetListState::viewModeChanged, this, &NoSelectionPlaceholder::update);
    // Sets the first texts, as the signals report only later changes.
    update();
}

QString NoSelectionPlaceholder::title() const {
    return m_title->text();
}

QString NoSelectionPlaceholder::hint() const {
    return m_hint->text();
}

void NoSelectionPlaceholder::setSaveState(const SnippetsWindowModel::SaveState& state) {
    m_saveState->setState(state, std::nullopt);
}

// Hides QWidget::update(), so calling update() on this class refreshes the texts and the button
// and does not itself request a repaint.
void NoSelectionPlaceholder::update() {
    const bool empty = m_model.store().snippets().isEmpty();
    const bool table = m_model.list().viewMode() == SnippetListState::ViewMode::table;
    m_title->setText(empty ? QStringLiteral("No snippets yet") : QStringLiteral("No snippet selected"));
    // An empty library takes precedence over the view mode, since there is nothing to pick in
    // either. Otherwise the hint points to where the snippets are: above in the table, on the left
    // in other modes.
    m_hint->setText(empty   ? QStringLiteral("Add your first snippet to get started.")
                    : table ? QStringLiteral("Pick a snippet above to edit it.")
                            : QStringLiteral("Pick a snippet on the left to edit it."));
    // Adding is refused while the store is read-only; this is checked again each time the texts
    // are.
    m_add->setEnabled(!m_model.store().isReadOnly());
}
