/*
 * Shows a Snippets row above one checkable row for each pane. A click on a pane row only sets the
 * pane in the model; the model's signal then brings showSelection to check the matching row and
 * repaint the icons, so a change made elsewhere takes the same path. The Snippets row stands
 * outside the button group and calls the given function, leaving the selected pane alone. The
 * model must outlive the sidebar.
 */
#include "settings_window/SettingsSidebar.h"

#include "platform/ui/SystemColorBinding.h"
#include "platform/ui/SystemSymbols.h"
#include "settings_window/OneWindowModel.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString symbolOf(SettingsPane pane) {
    switch (pane) {
    case SettingsPane::general:
        return QStringLiteral("sun.max");
    case SettingsPane::pasting:
        return QStringLiteral("clipboard");
    case SettingsPane::shortcuts:
        return QStringLiteral("keyboard");
    case SettingsPane::updates:
        return QStringLiteral("arrow.down.circle");
    case SettingsPane::statistics:
        return QStringLiteral("chart.bar");
    case SettingsPane::help:
        return QStringLiteral("questionmark.circle");
    case SettingsPane::about:
        return QStringLiteral("info.circle");
    }
    return {};
}

QPushButton* sidebarRow(const QString& title, QWidget* parent) {
    auto* row = new QPushButton(title, parent);
    row->setFlat(true);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->setIconSize(QSize(16, 16));
    return row;
}

} // namespace

SettingsSidebar::SettingsSidebar(OneWindowModel& model, std::function<void()> openSnippets, QWidget* parent)
    : QWidget(parent), m_model(model), m_panes(new QButtonGroup(this)) {
    setFixedWidth(sidebarWidth);
    setAccessibleName(QStringLiteral("Keyquill settings"));
    setObjectName(QStringLiteral("settingsSidebar"));
    SystemColorBinding::bindStyleSheet(*this, [] {
        // The palette is read inside the callback, so each run picks up the colours of that
        // moment. It is the application's palette, not this widget's, which the style sheet itself
        // could influence.
        const QPalette desktop = QGuiApplication::palette();
        const auto colour = [&desktop](QPalette::ColorRole role) {
            // HexArgb keeps the alpha channel, so a translucent desktop colour stays translucent;
            // opaque red becomes "#ffff0000".
            return desktop.color(role).name(QColor::HexArgb);
        };
        return QStringLiteral("#settingsSidebar QPushButton { text-align: left; padding: 7px; border: none; "
                              "border-radius: 6px; color: %1; }"
                              "#settingsSidebar QPushButton:checked { background: %2; color: %3; }"
                              "#settingsSidebar QPushButton:hover:!checked { background: %4; }")
            .arg(colour(QPalette::ButtonText), colour(QPalette::Highlight), colour(QPalette::HighlightedText),
                 colour(QPalette::Midlight));
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(2);

    m_snippetsRow = sidebarRow(QStringLiteral("Snippets…"), this);
    m_snippetsRow->setObjectName(QStringLiteral("settings.snippets"));
    m_snippetsRow->setAccessibleDescription(QStringLiteral("Opens the Snippets window"));
    connect(m_snippetsRow, &QPushButton::clicked, this,
            [openSnippets = std::move(openSnippets)] { openSnippets(); });
    // A layout on the button itself: the stretch pushes the arrow to the right edge, while the
    // button still draws its own icon and text on the left.
    auto* arrowLayout = new QHBoxLayout(m_snippetsRow);
    arrowLayout->setContentsMargins(0, 0, 8, 0);
    arrowLayout->addStretch();
    m_snippetsArrow = new QLabel(m_snippetsRow);
    // Lets clicks and hovering over the arrow reach the button beneath it.
    m_snippetsArrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrowLayout->addWidget(m_snippetsArrow);
    layout->addWidget(m_snippetsRow);
    layout->addSpacing(6);

    m_panes->setExclusive(true);
    for (SettingsPane::Kind kind : SettingsPane::allCases) {
        const SettingsPane pane(kind);
        // A spacer, not a widget: screen readers never meet the gap.
        if (pane == SettingsPane::statistics)
            layout->addSpacing(paneGap);
        QPushButton* row = sidebarRow(pane.rawValue(), this);
        row->setCheckable(true);
        row->setObjectName(QStringLiteral("settings.pane.") + pane.rawValue());
        // The enum value serves as the button's id, so a click can be turned back into a pane and
        // paneRow can find the row. Statistics, for instance, has id 4. The values must stay at
        // zero or above, as the group treats -1 as a request to pick an id itself.
        m_panes->addButton(row, kind);
        layout->addWidget(row);
    }
    layout->addStretch();

    // Only user clicks emit idClicked; the setChecked call in showSelection does not, so the model
    // and the rows can't set each other off in a loop.
    connect(m_panes, &QButtonGroup::idClicked, this,
            [this](int id) { m_model.setSelectedPane(SettingsPane::Kind(id)); });
    connect(&m_model, &OneWindowModel::selectedPaneChanged, this, &SettingsSidebar::showSelection);
    showSelection();
    paintIcons();
}

QAbstractButton* SettingsSidebar::paneRow(SettingsPane pane) const {
    return m_panes->button(SettingsPane::Kind(pane));
}

void SettingsSidebar::showSelection() {
    // The exclusive group unchecks the previous row by itself. The row must exist for each pane
    // the model can hold, since the result is used without a null check.
    paneRow(m_model.selectedPane())->setChecked(true);
    paintIcons();
}

void SettingsSidebar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The icons are images with their colour already drawn in, so they don't follow a new palette
    // until they are painted again.
    if (event->type() == QEvent::PaletteChange)
        paintIcons();
}

void SettingsSidebar::paintIcons() {
    // Passing the screen's pixel ratio lets the images be drawn for its density: at a ratio of 2,
    // an icon of 16 by 16 covers 32 by 32 device pixels.
    const qreal ratio = devicePixelRatioF();
    const QSize size(16, 16);
    m_snippetsRow->setIcon(SystemSymbols::image(QStringLiteral("list.bullet.rectangle"), size,
                                                palette().color(QPalette::ButtonText), ratio));
    m_snippetsArrow->setPixmap(SystemSymbols::image(QStringLiteral("arrow.up.right"), QSize(10, 10),
                                                    palette().color(QPalette::PlaceholderText), ratio));
    for (SettingsPane::Kind kind : SettingsPane::allCases) {
        QAbstractButton* row = paneRow(kind);
        // The checked row has the highlight colour as its background, so its icon needs the
        // highlighted text colour to stand out; the other rows use the highlight colour for the
        // icon. This is why showSelection repaints after it changes the checked row.
        const QColor tint = row->isChecked() ? palette().color(QPalette::HighlightedText)
                                             : palette().color(QPalette::Highlight);
        row->setIcon(SystemSymbols::image(symbolOf(kind), size, tint, ratio));
    }
}
