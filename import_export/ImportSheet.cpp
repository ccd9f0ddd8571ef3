/*
 * Builds the sheet that previews an import and keeps its texts in step with the selection model.
 * The constructor stacks header, summary, list, history note, option and buttons from top to
 * bottom. The make functions also set members that refresh writes to, so refresh may run only once
 * they are done. The option box writes straight into the model, and the model's rowsChanged signal
 * leads back to refresh, which reads the texts and the Import button's state again. Cancel and
 * Import leave through the two callbacks given to the constructor.
 */
#include "import_export/ImportSheet.h"

#include "import_export/ImportRowDelegate.h"
#include "import_export/ImportRowModel.h"
#include "import_export/ImportRowsView.h"
#include "import_export/ImportSelection.h"
#include "platform/ui/AccessibleContainer.h"
#include "platform/ui/SystemColorBinding.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/SystemSymbols.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int iconSide = 44;
// Both fixed widths include the delegate's padding, and the snippet column stretches over what is
// left. Of the sheet's 760 pixels, the side margins (48) and the list box's border (2) leave 710,
// of which these two columns take 400 plus two paddings.
constexpr int shortcutColumnWidth = 100 + ImportRowDelegate::padding;
constexpr int statusColumnWidth = 300 + ImportRowDelegate::padding;

// Plain text is forced because QLabel would otherwise guess the format and render a text that
// looks like HTML as rich text.
QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The colour goes in as a function rather than a value, and it covers both palette roles that a
// widget may draw its text with.
void setTextColor(QWidget* widget, SystemColorBinding::Colour color) {
    SystemColorBinding::bind(*widget, {QPalette::WindowText, QPalette::Text}, std::move(color));
}

// Draws at the screen's density: with a ratio of 2 the pixmap has 88 by 88 device pixels, while
// the painter still works in 44 by 44 logical units.
QPixmap headerIcon(const QWidget& widget) {
    const qreal ratio = widget.devicePixelRatioF();
    QPixmap icon(QSize(iconSide, iconSide) * ratio);
    icon.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents; without the fill, the corners outside the rounded
    // square could show garbage.
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(widget.palette().color(QPalette::Highlight));
    painter.drawRoundedRect(QRectF(0, 0, iconSide, iconSide), 10, 10);
    constexpr int symbolSide = 24;
    const QPixmap symbol =
        SystemSymbols::image(QStringLiteral("square.and.arrow.down"), QSize(symbolSide, symbolSide),
                             widget.palette().color(QPalette::HighlightedText), ratio);
    // Centres the symbol: (44 - 24) / 2 leaves 10 units on each side.
    painter.drawPixmap((iconSide - symbolSide) / 2, (iconSide - symbolSide) / 2, symbol);
    return icon;
}

} // namespace

ImportSheet::ImportSheet(ImportSelection& model, std::function<void()> cancel, std::function<void()> confirm,
                         QWidget* parent)
    : QWidget(parent), m_model(model), m_cancel(std::move(cancel)), m_confirm(std::move(confirm)) {
    setAutoFillBackground(true);
    setFixedWidth(sheetWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(18);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(makeHeader());
    m_summary = plainLabel({}, this);
    m_summary->setFont(ImportRowDelegate::captionFont(font()));
    setTextColor(m_summary, SystemColors::secondaryLabel);
    layout->addWidget(m_summary);
    layout->addWidget(makeListBox());
    m_historyNote = plainLabel({}, this);
    m_historyNote->setFont(ImportRowDelegate::captionFont(font()));
    setTextColor(m_historyNote, SystemColors::secondaryLabel);
    layout->addWidget(m_historyNote);
    m_option = new QCheckBox(ImportSelection::optionText, this);
    // Set before the signal is connected, so that showing the model's current value doesn't write
    // it back to the model.
    m_option->setChecked(m_model.clearConflicts());
    connect(m_option, &QCheckBox::toggled, this,
            [this](bool checked) { m_model.setClearConflicts(checked); });
    layout->addWidget(m_option);
    // In a window taller than the sheet, the buttons keep to the bottom edge.
    layout->addStretch(1);
    layout->addWidget(makeButtons());

    connect(&m_model, &ImportSelection::rowsChanged, this, &ImportSheet::refresh);
    // The labels and the Import button are still without text here; this first call fills them.
    refresh();
}

QWidget* ImportSheet::makeHeader() {
    auto* header = new QWidget(this);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->setAlignment(Qt::AlignTop);
    auto* icon = new QLabel(header);
    icon->setFixedSize(iconSide, iconSide);
    icon->setPixmap(headerIcon(*this));
    AccessibleContainer::hide(icon);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    // Title and explanation are read once, when the sheet is built; refresh doesn't touch them.
    QLabel* title = plainLabel(m_model.title(), header);
    QFont headline = font();
    headline.setBold(true);
    title->setFont(headline);
    texts->addWidget(title);
    QLabel* explanation = plainLabel(m_model.explanation(), header);
    setTextColor(explanation, SystemColors::secondaryLabel);
    texts->addWidget(explanation);
    layout->addLayout(texts, 1);
    return header;
}

QWidget* ImportSheet::makeListBox() {
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("importListBox"));
    // The selector names this one frame, so the border isn't inherited by the widgets inside it.
    // The colours are written with their alpha, which keeps a translucent separator translucent.
    box->setStyleSheet(
        QStringLiteral("#importListBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(palette().color(QPalette::Base).name(QColor::HexArgb),
                 SystemColors::separator().name(QColor::HexArgb)));
    auto* layout = new QVBoxLayout(box);
    // One pixel on each side keeps the list from covering the frame's border.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    m_list = new ImportRowsView(box);
    m_rows = new ImportRowModel(m_model, m_list);
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new ImportRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setShowGrid(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setWordWrap(false);
    m_list->verticalHeader()->hide();
    // The rows share one height, so a single changed row, or a single one with a Windows note, is
    // enough to affect the height of them all.
    bool anyChanged = false;
    bool anyWindowsNote = false;
    for (const ImportPreview::Row& row : m_model.preview().rows) {
        anyChanged = anyChanged || row.changed;
        anyWindowsNote = anyWindowsNote || row.windowsNote.has_value();
    }
    const int rowHeight = ImportRowDelegate::rowHeight(font(), anyChanged, anyWindowsNote);
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The style's own minimum could be larger than the computed height and override it, so the
    // minimum is lowered first. The hidden vertical header still sets the row heights.
    m_list->verticalHeader()->setMinimumSectionSize(1);
    m_list->verticalHeader()->setDefaultSectionSize(rowHeight);

    QHeaderView* columns = m_list->horizontalHeader();
    columns->setHighlightSections(false);
    columns->setSectionsClickable(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Modes for single columns need the columns to exist, so this must come after setModel.
    columns->setSectionResizeMode(ImportRowModel::snippetColumn, QHeaderView::Stretch);
    columns->setSectionResizeMode(ImportRowModel::shortcutColumn, QHeaderView::Fixed);
    columns->setSectionResizeMode(ImportRowModel::statusColumn, QHeaderView::Fixed);
    columns->resizeSection(ImportRowModel::shortcutColumn, shortcutColumnWidth);
    columns->resizeSection(ImportRowModel::statusColumn, statusColumnWidth);
    QFont headerFont = ImportRowDelegate::captionFont(font());
    headerFont.setBold(true);
    columns->setFont(headerFont);
    columns->setStyleSheet(
        QStringLiteral("QHeaderView { background: %3; border: none; }"
                       "QHeaderView::section { background: %3; border: none; border-bottom: 1px solid %1; "
                       "padding: 12px 0px 12px 0px; color: %2; }"
                       "QHeaderView::section:first { padding-left: 36px; }")
            .arg(SystemColors::separator().name(QColor::HexArgb),
                 SystemColors::secondaryLabel().name(QColor::HexArgb),
                 palette().color(QPalette::Base).name(QColor::HexArgb)));

    // Rows beyond the maximum height scroll. With rows of 40 pixels, 3 rows take 120, while 10
    // rows would take 400 and are cut to 260.
    const int rowsHeight = std::min<int>(maximumListHeight, rowHeight * int(m_model.rows().size()));
    // An empty list still gets the height of one row. The header's size hint depends on its font
    // and style sheet, so it is asked for only after both are set.
    m_list->setFixedHeight(columns->sizeHint().height() + std::max(rowsHeight, rowHeight));
    layout->addWidget(m_list);
    return box;
}

QWidget* ImportSheet::makeButtons() {
    auto* buttons = new QWidget(this);
    auto* layout = new QHBoxLayout(buttons);
    layout->setContentsMargins(0, 0, 0, 0);
    m_footer = plainLabel({}, buttons);
    // Undoes the wrapping that plainLabel turns on, so the footer stays on one line beside the
    // buttons.
    m_footer->setWordWrap(false);
    setTextColor(m_footer, SystemColors::tertiaryLabel);
    layout->addWidget(m_footer, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), buttons);
    // A push button in a dialog is auto-default and would take over Return when focused; with this
    // off, Return stays with Import.
    m_cancelButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { m_cancel(); });
    layout->addWidget(m_cancelButton);
    m_importButton = new QPushButton(buttons);
    m_importButton->setDefault(true);
    connect(m_importButton, &QPushButton::clicked, this, [this] {
        // The model is asked again at the click, since the button's enabled state dates from the
        // last refresh.
        if (m_model.canImport())
            m_confirm();
    });
    layout->addWidget(m_importButton);
    return buttons;
}

// Runs on each rowsChanged and each time the sheet is shown, so it only copies from the model and
// changes nothing there.
void ImportSheet::refresh() {
    m_summary->setText(m_model.summary());
    m_historyNote->setText(m_model.historyNote());
    m_footer->setText(m_model.footer());
    m_importButton->setText(m_model.importTitle());
    m_importButton->setEnabled(m_model.canImport());
}

void ImportSheet::showEvent(QShowEvent* event) {
    // Whether the history can be written is read again each time the sheet comes up.
    refresh();
    QWidget::showEvent(event);
}
