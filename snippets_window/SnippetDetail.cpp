/*
 * Builds the editor pane of one snippet once, then keeps its sections in step with the stores
 * through refresh. An edit reads the snippet from the binding, changes one field and sets it back;
 * store and model signals lead to refresh, which reads the current values again. Two flags guard
 * typing: m_writingText holds refresh back during a write, and m_registeringTyping marks changes
 * of the undo stack as the pane's own. Delayed work runs on the scheduler behind guarded pointers,
 * because the pane may be gone when it fires.
 */
#include "snippets_window/SnippetDetail.h"

#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "platform/Pasteboard.h"
#include "platform/Scheduler.h"
#include "platform/UndoManager.h"
#include "platform/desktop/AccessibilityAnnouncer.h"
#include "platform/ui/SystemColorBinding.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/SystemSymbols.h"
#include "snippets_window/FittingArrangement.h"
#include "snippets_window/RestoreBanner.h"
#include "snippets_window/RestoreEditorFocus.h"
#include "snippets_window/SaveStateView.h"
#include "snippets_window/SaveVersionButton.h"
#include "snippets_window/ShortcutRow.h"
#include "snippets_window/SnippetActionRow.h"
#include "snippets_window/SnippetNameField.h"
#include "snippets_window/SnippetTextEdit.h"
#include "snippets_window/SymbolLabel.h"
#include "snippets_window/TypingUndo.h"
#include "snippets_window/WindowFonts.h"
#include "window_requests/WindowRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString copyTitle = QStringLiteral("Copy text");
const QString copiedTitle = QStringLiteral("Copied");
const QString testPasteTitle = QStringLiteral("Test paste");
const QString testPasteDraftTitle = QStringLiteral("Test paste (unsaved text)");
const QString warningSymbol = QStringLiteral("exclamationmark.triangle.fill");
// Used for the save state's minimum width and for the sample rows of compactLayoutThreshold, so a
// change here moves the switch to two rows as well.
const int statusWidth = 128;
// The pane's leading and trailing padding together.
const int horizontalPadding = 52;

QLabel* sectionCaption(const QString& text, QWidget* parent) {
    auto* caption = new QLabel(text, parent);
    caption->setFont(WindowFonts::caption(11, 0.44));
    WindowFonts::makeSecondary(*caption);
    return caption;
}

void setSymbol(QPushButton& button, const QString& symbol) {
    // The icon's size follows the button's font, so the font has to be set before the symbol, as
    // actionButton does.
    const int side = QFontMetrics(button.font()).height() - 3;
    button.setIconSize(QSize(side, side));
    button.setIcon(SystemSymbols::icon(symbol));
}

QPushButton* actionButton(const QString& title, const QString& symbol, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFont(WindowFonts::system(11.5));
    if (!symbol.isEmpty())
        setSymbol(*button, symbol);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// The fields are optionals, so two snippets without a shortcut count as the same.
bool sameShortcut(const Snippet& one, const Snippet& other) {
    return one.keyCode == other.keyCode && one.modifiers == other.modifiers;
}

} // namespace

// The rounded field around the text: its border shows focus and, in orange, an unsaved draft.
class SnippetDetail::EditorFrame : public QWidget {
public:
    explicit EditorFrame(QWidget* parent) : QWidget(parent) {}

    void setBorder(const QColor& colour, qreal width) {
        // refresh sets the border each time it runs; an equal border needs no repaint.
        if (colour == m_colour && width == m_width)
            return;
        m_colour = colour;
        m_width = width;
        update();
    }
    QColor colour() const { return m_colour; }
    qreal width() const { return m_width; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its path, so half its width is taken off each side to keep the
        // stroke inside the widget: a border of 2 is inset by 1.
        const qreal inset = m_width / 2;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 8, 8);
        painter.fillPath(shape, SystemColors::textBackground());
        painter.setPen(QPen(m_colour, m_width));
        painter.drawPath(shape);
    }

private:
    QColor m_colour = SystemColors::tertiaryLabel();
    qreal m_width = 1;
};

// The ID is read from the member, after the parameter has been moved into it, so m_snippet must
// stay declared before m_id. The pane keeps this ID for its whole life.
SnippetDetail::SnippetDetail(SnippetsWindowModel& model, UndoManager& undoManager,
                             ShortcutEditingModel::Binding snippet, SnippetDetailServices& services,
                             QWidget* parent)
    : QWidget(parent), m_model(model), m_undoManager(undoManager), m_snippet(std::move(snippet)),
      m_services(services), m_id(m_snippet.get().id) {
    setObjectName(QStringLiteral("snippets.detail"));
    setAutoFillBackground(true);
    SystemColorBinding::bind(*this, {QPalette::Window}, SystemColors::windowBackground);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->setContentsMargins(26, 22, 26, 18);
    m_banner = new RestoreBanner(this);
    connect(m_banner, &RestoreBanner::undoRequested, this,
            [this] { m_model.versionActions().undoRestore(); });
    layout->addWidget(m_banner);
    layout->addWidget(buildNameAndShortcut());
    layout->addWidget(buildTextSection(), 1);
    layout->addWidget(buildActionRow());
    layout->addWidget(buildUsageRow());

    // The shown values depend on several of these sources at once, so they share one full refresh;
    // a change in usage touches the usage row alone.
    SnippetStore& store = m_model.store();
    connect(&store, &SnippetStore::snippetsChanged, this, &SnippetDetail::refresh);
    connect(&store, &SnippetStore::draftRevisionChanged, this, &SnippetDetail::refresh);
    connect(&store.versions(), &VersionStore::dataChanged, this, &SnippetDetail::refresh);
    connect(&store.usage(), &UsageStore::dataChanged, this, &SnippetDetail::refreshUsage);
    connect(&m_model, &SnippetsWindowModel::changed, this, &SnippetDetail::refresh);
    connect(&m_model.versionActions(), &VersionActions::restoreMessageChanged, this, &SnippetDetail::refresh);
    connect(&m_model, &SnippetsWindowModel::showsUsageResetChanged, this, &SnippetDetail::refresh);
    connect(&m_model.shortcutEditor(), &ShortcutEditingModel::rejectionChanged, this,
            &SnippetDetail::refresh);
    StatusCenter& status = m_model.statusCenter();
    for (auto signal : {&StatusCenter::conflictedSnippetIDsChanged, &StatusCenter::invalidShortcutIDsChanged,
                        &StatusCenter::duplicateShortcutIDsChanged})
        connect(&status, signal, this, &SnippetDetail::refresh);
    // textEdited sets the flag around its own changes, so typing does not close the run it belongs
    // to.
    connect(&m_undoManager, &UndoManager::changed, this, [this] {
        // Anything else on the undo stack ends the run of typing that one undo step covers.
        if (!m_registeringTyping)
            m_typingRunOpen = false;
        m_banner->undoButton().setEnabled(m_model.versionActions().lastUndoIsRestore());
    });

    refresh();
    scheduleUsageRefresh();
}

// Stops the repeating usage refresh. The other delayed calls are not cancelled and check a guarded
// pointer instead.
SnippetDetail::~SnippetDetail() {
    m_usageRefresh.cancel();
}

// Grows from 14 to 18 points between pane widths of 640 and 1060, in half points. A width of 700
// gives 14 + 4 * 60 / 420 = 14.57, rounded to 14.5; 850 gives 16. Narrower panes stay at 14, wider
// ones at 18.
double SnippetDetail::editorFontSize(double paneWidth) {
    const double progress = (paneWidth - 640) / 420;
    if (progress < 0)
        return 14;
    const double size = 14 + 4 * std::min(progress, 1.0);
    return std::round(size * 2) / 2;
}

// The pane width below which the action row takes two lines. It is measured from real widgets with
// the longer of the test paste titles, so it follows the fonts and the style. The result is kept
// in a static, so the first call fixes it for the run of the program and needs a running
// QApplication.
int SnippetDetail::compactLayoutThreshold() {
    static const int threshold = [] {
        int widest = 0;
        for (const QString& sample :
             {QStringLiteral("Unsaved changes · the shortcut pastes the saved text"),
              QStringLiteral("Imported text saved as Version 999. Your unsaved changes are still here.")}) {
            // Parent of the sample's widgets, which are freed with it at the end of each pass.
            QWidget row;
            row.setFont(WindowFonts::system(11.5));
            auto* layout = new QHBoxLayout(&row);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(10);
            layout->addWidget(actionButton(copyTitle, QStringLiteral("doc.on.doc"), &row));
            layout->addWidget(actionButton(testPasteDraftTitle, QStringLiteral("play.fill"), &row));
            layout->addSpacing(10);
            auto* status = new QLabel(sample, &row);
            status->setFixedWidth(statusWidth);
            layout->addWidget(status);
            layout->addWidget(actionButton(QStringLiteral("Revert"), {}, &row));
            layout->addWidget(new SaveVersionButton(&row));
            widest = std::max(widest, layout->sizeHint().width());
        }
        // The padding turns the row's width into a pane's width; buildActionRow takes it off
        // again.
        return widest + horizontalPadding;
    }();
    return threshold;
}

void SnippetDetail::copyToPasteboard(const QString& text, Pasteboard& pasteboard) {
    pasteboard.writeText(text, {{Pasteboard::sourceMarkerType, Pasteboard::sourceIdentifier().toUtf8()}},
                         true);
}

QWidget* SnippetDetail::buildNameAndShortcut() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("snippets.name-shortcut"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);

    auto* nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(7);
    nameColumn->addWidget(sectionCaption(QStringLiteral("Name"), row));
    m_name = new SnippetNameField(row);
    m_name->setAccessibleName(QStringLiteral("Snippet name"));
    m_name->setPlaceholderText(QStringLiteral("Enter name here"));
    m_name->setMinimumHeight(28);
    // textEdited is emitted for the user's typing and not for setText, so refresh can fill in the
    // name without causing a write.
    connect(m_name, &QLineEdit::textEdited, this, &SnippetDetail::nameEdited);
    nameColumn->addWidget(m_name);
    // Keeps the name at the top when a warning makes the shortcut column taller.
    nameColumn->addStretch(1);
    layout->addLayout(nameColumn, 1);

    auto* shortcutColumn = new QVBoxLayout;
    shortcutColumn->setSpacing(7);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(sectionCaption(QStringLiteral("Shortcut"), row));
    auto* atOnce = new QLabel(QStringLiteral("applies at once"), row);
    atOnce->setFont(WindowFonts::system(11));
    WindowFonts::makeSecondary(*atOnce);
    header->addWidget(atOnce);
    header->addStretch(1);
    shortcutColumn->addLayout(header);
    m_shortcutRow = new ShortcutRow(m_model.shortcutEditor(), m_snippet, m_model.statusCenter(),
                                    m_services.hotKeys, m_services.announcer, row);
    shortcutColumn->addWidget(m_shortcutRow);
    // The warning and the note look alike and differ by the text that refreshWarnings gives them,
    // so one loop makes both through pointers to the members.
    for (SymbolLabel** line : {&m_warning, &m_note}) {
        *line = new SymbolLabel(row);
        (*line)->setFont(WindowFonts::system(11));
        (*line)->setSymbol(warningSymbol, SystemColors::orange());
        (*line)->setWordWrap(true);
        SystemColorBinding::bind((*line)->textLabel(), {QPalette::WindowText}, SystemColors::orange);
        shortcutColumn->addWidget(*line);
    }
    shortcutColumn->addStretch(1);
    layout->addLayout(shortcutColumn, 1);
    return row;
}

QWidget* SnippetDetail::buildTextSection() {
    auto* section = new QWidget(this);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    auto* header = new QHBoxLayout;
    header->addWidget(sectionCaption(QStringLiteral("Text to paste"), section));
    header->addStretch(1);
    m_counts = new QLabel(section);
    m_counts->setFont(WindowFonts::system(11.5));
    WindowFonts::makeSecondary(*m_counts);
    header->addWidget(m_counts);
    layout->addLayout(header);

    m_editorFrame = new EditorFrame(section);
    m_editorFrame->setMinimumHeight(120);
    auto* frameLayout = new QVBoxLayout(m_editorFrame);
    frameLayout->setContentsMargins(9, 6, 9, 6);
    m_focusMarker = new RestoreEditorFocus(m_model, m_services.windows, m_services.scheduler, m_editorFrame);
    m_editor = new SnippetTextEdit(m_undoManager, m_editorFrame);
    // A width of 0 gives the smallest size, which stands until the first resize brings the real
    // width.
    m_editor->setFont(WindowFonts::monospaced(editorFontSize(0)));
    QPalette editorPalette = m_editor->palette();
    // The text field paints no background of its own, so the rounded one of EditorFrame shows
    // through; a filled viewport would cover it with a plain rectangle.
    editorPalette.setColor(QPalette::Base, Qt::transparent);
    m_editor->setPalette(editorPalette);
    m_editor->viewport()->setAutoFillBackground(false);
    frameLayout->addWidget(m_editor);
    // Unlike the name's signal, this one also comes when code changes the text, which is why
    // textEdited compares before it writes.
    connect(m_editor, &QPlainTextEdit::textChanged, this, &SnippetDetail::textEdited);
    connect(m_editor, &SnippetTextEdit::focusChanged, this, &SnippetDetail::refresh);
    layout->addWidget(m_editorFrame, 1);
    return section;
}

QWidget* SnippetDetail::buildActionRow() {
    // The two groups start without a parent; SnippetActionRow adopts both when it is made below.
    m_leftGroup = new QWidget;
    auto* left = new QHBoxLayout(m_leftGroup);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(10);
    m_copy = actionButton(copyTitle, QStringLiteral("doc.on.doc"), m_leftGroup);
    connect(m_copy, &QPushButton::clicked, this, &SnippetDetail::copyText);
    m_testPaste = actionButton(testPasteTitle, QStringLiteral("play.fill"), m_leftGroup);
    m_testPaste->setObjectName(QStringLiteral("snippets.test.paste"));
    m_testPaste->setToolTip(QStringLiteral("Switch to the app you want to paste into within 1 second"));
    connect(m_testPaste, &QPushButton::clicked, this, &SnippetDetail::testPaste);
    m_pasteMessage = new QLabel(m_leftGroup);
    m_pasteMessage->setFont(WindowFonts::system(11));
    WindowFonts::makeSecondary(*m_pasteMessage);
    m_pasteMessage->hide();
    left->addWidget(m_copy);
    left->addWidget(m_testPaste);
    left->addWidget(m_pasteMessage);

    m_rightGroup = new QWidget;
    auto* right = new QHBoxLayout(m_rightGroup);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(10);
    m_saveState = new SaveStateView(m_model.statusCenter(), m_model.alertPresenter(), m_rightGroup);
    m_saveState->setObjectName(QStringLiteral("snippets.version.status"));
    // At least the status column's width, one line when the row has room; narrower, it wraps and the row
    // grows with it.
    m_saveState->setMinimumWidth(statusWidth);
    m_revert = actionButton(QStringLiteral("Revert"), {}, m_rightGroup);
    m_revert->setObjectName(QStringLiteral("snippets.version.revert"));
    // The window is looked up at the click, so the row can be built before the pane is in one.
    connect(m_revert, &QPushButton::clicked, this,
            [this] { m_model.versionActions().revert(m_services.windows.window(AppWindow::snippets)); });
    m_saveVersion = new SaveVersionButton(m_rightGroup);
    m_saveVersion->setObjectName(QStringLiteral("snippets.version.save"));
    m_saveVersion->setFont(WindowFonts::system(11.5));
    connect(m_saveVersion, &QPushButton::clicked, this, &SnippetDetail::saveVersion);
    // The save state takes the width that the two buttons leave, so a longer status has room
    // before it wraps.
    right->addWidget(m_saveState, 1);
    right->addWidget(m_revert);
    right->addWidget(m_saveVersion);

    m_actionRow = new SnippetActionRow(m_leftGroup, m_rightGroup, this);
    m_actionRow->setObjectName(QStringLiteral("snippets.actions"));
    m_actionRow->setFont(WindowFonts::system(11.5));
    // The row lies inside the pane's padding, so a threshold of 700 for the pane becomes 648 for
    // the row.
    m_actionRow->setCompactBelow(compactLayoutThreshold() - horizontalPadding);
    return m_actionRow;
}

QWidget* SnippetDetail::buildUsageRow() {
    m_usageRow = new QWidget(this);
    m_usageRow->setObjectName(QStringLiteral("snippets.usage"));
    m_usageRow->setFont(WindowFonts::system(11.5));
    m_usageRow->setMinimumHeight(28);
    auto* layout = new QHBoxLayout(m_usageRow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    m_usageOffer = new FittingArrangement(m_usageRow);
    m_usagePrompt = new QLabel(usageResetPrompt, m_usageOffer);
    m_usagePrompt->setObjectName(QStringLiteral("snippets.usage.prompt"));
    m_usagePrompt->setTextFormat(Qt::PlainText);
    m_resetUsage = actionButton(QStringLiteral("Reset"), {}, m_usageOffer);
    m_resetUsage->setObjectName(QStringLiteral("snippets.usage.reset"));
    connect(m_resetUsage, &QPushButton::clicked, this, [this] { m_model.resetUsageCount(); });
    m_keepUsage = actionButton(QStringLiteral("Keep"), {}, m_usageOffer);
    m_keepUsage->setObjectName(QStringLiteral("snippets.usage.keep"));
    connect(m_keepUsage, &QPushButton::clicked, this, [this] { m_model.setShowsUsageReset(false); });
    // Both arrangements pair the width they need with a function that builds their layout: prompt
    // and buttons on one line, or the wrapped prompt above the buttons. The widths are computed
    // when asked for, so they follow the current font and button sizes.
    m_usageOffer->setArrangements({
        {[this] {
             // The sixes must match the spacing of the layout built below. With a prompt of 300
             // and buttons of 50 each, the line needs 300 + 2 + 6 + 50 + 6 + 50 = 414.
             return m_usagePrompt->fontMetrics().horizontalAdvance(usageResetPrompt) + 2 + 6 +
                    m_resetUsage->sizeHint().width() + 6 + m_keepUsage->sizeHint().width();
         },
         [this]() -> QLayout* {
             m_usagePrompt->setWordWrap(false);
             auto* wide = new QHBoxLayout;
             wide->setSpacing(6);
             wide->addWidget(m_usagePrompt);
             wide->addWidget(m_resetUsage);
             wide->addWidget(m_keepUsage);
             wide->addStretch(1);
             return wide;
         }},
        {[this] { return m_resetUsage->sizeHint().width() + 6 + m_keepUsage->sizeHint().width(); },
         [this]() -> QLayout* {
             // Both builders lay out the same label and buttons, so the word wrap has to be set
             // again with each switch.
             m_usagePrompt->setWordWrap(true);
             auto* narrow = new QVBoxLayout;
             narrow->setSpacing(6);
             narrow->addWidget(m_usagePrompt);
             auto* buttons = new QHBoxLayout;
             buttons->setSpacing(6);
             buttons->addWidget(m_resetUsage);
             buttons->addWidget(m_keepUsage);
             buttons->addStretch(1);
             narrow->addLayout(buttons);
             return narrow;
         }},
    });
    m_usageSummary = new QLabel(m_usageRow);
    WindowFonts::makeSecondary(*m_usageSummary);
    layout->addWidget(m_usageOffer, 1);
    layout->addWidget(m_usageSummary);
    layout->addStretch(0);
    return m_usageRow;
}

void SnippetDetail::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    const QFont font = WindowFonts::monospaced(editorFontSize(width));
    // The size moves in half points, so many steps of a resize give the same font and skip this
    // work. A new font needs the line spacing applied again after it is set.
    if (font != m_editor->font()) {
        m_editor->setFont(font);
        m_editor->applyLineSpacing();
    }
}

void SnippetDetail::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A snippet just made starts with its name.
    if (m_model.list().takeNameFocus(m_id))
        m_name->setFocus(Qt::OtherFocusReason);
}

// Takes effect through refresh, which passes the flag to the name field, the shortcut row and the
// text editor.
void SnippetDetail::setEditingDisabled(bool disabled) {
    m_editingDisabled = disabled;
    refresh();
}

void SnippetDetail::setSaveState(const SnippetsWindowModel::SaveState& state) {
    // Stored before refresh, which returns early during a write; the refresh that ends textEdited
    // then shows the new state.
    m_saveStateValue = state;
    refresh();
}

// A footer held in m_versionFooter takes precedence over the one worked out from the snippet.
VersionActions::VersionFooter SnippetDetail::footerFor(const Snippet& snippet) const {
    return m_versionFooter ? *m_versionFooter : m_model.versionActions().versionFooter(snippet);
}

bool SnippetDetail::hasDraft() const {
    return m_model.store().drafts().draft(m_id).has_value();
}

// Brings the whole pane in line with the binding, the model and the stores. It can run at any
// moment, also while the user types, so it must not disturb the cursor or be taken for an edit.
void SnippetDetail::refresh() {
    // A written edit reports in several steps; the editor refreshes once when it is through.
    if (m_writingText)
        return;
    const Snippet snippet = m_snippet.get();
    const std::optional<QString>& restoreMessage = m_model.versionActions().restoreMessage();
    m_banner->setVisible(restoreMessage.has_value());
    if (restoreMessage)
        m_banner->setMessage(*restoreMessage);
    m_banner->undoButton().setEnabled(m_model.versionActions().lastUndoIsRestore());

    // setText moves the cursor to the end, even for equal text. Typing in the middle of a name
    // comes back here through the store's signals, and the comparison keeps the cursor in its
    // place.
    if (m_name->text() != snippet.label)
        m_name->setText(snippet.label);
    m_name->setEnabled(!m_editingDisabled);
    m_shortcutRow->setEditingDisabled(m_editingDisabled);
    m_shortcutRow->refresh();
    refreshWarnings(snippet);

    m_counts->setText(SnippetsWindowModel::textCountsLine(snippet.text));
    // Should this emit textChanged, textEdited finds the snippet's text already equal and returns,
    // so no write and no undo step follow.
    m_editor->replaceText(snippet.text);
    // Typing is stored as a draft, so the text needs writable drafts as well as enabled editing;
    // the name depends on the second alone.
    const bool editable = !m_editingDisabled && m_model.store().drafts().isWritable();
    m_editor->setReadOnly(!editable);
    m_editor->setEnabled(editable);
    const bool draft = hasDraft();
    const bool focused = m_editor->hasFocus();
    // The colour shows the draft first and the focus second, while the width shows the focus
    // alone. A focused draft is orange at 2, an unfocused draft orange at 1, and a focused text
    // without a draft has the accent colour at 2.
    m_editorFrame->setBorder(draft     ? SystemColors::orange()
                             : focused ? SystemColors::accent()
                                       : SystemColors::tertiaryLabel(),
                             focused ? 2 : 1);
    m_focusMarker->setVisible(restoreMessage.has_value());
    if (restoreMessage) {
        // The model finishes a restore after announcing its message; look once it is done.
        QPointer<RestoreEditorFocus> marker(m_focusMarker);
        const QUuid id = m_id;
        // A delay of zero puts the call after the code that runs now. It captures the marker and
        // the ID instead of the pane, which may be gone by then.
        m_services.scheduler.after(0, [marker, id] {
            if (marker)
                marker->setSnippetID(id);
        });
    }

    m_copy->setEnabled(!snippet.text.isEmpty());
    m_testPaste->setEnabled(!snippet.text.isEmpty());
    m_testPaste->setText(draft ? testPasteDraftTitle : testPasteTitle);
    // One footer serves both the status and the Save Version button, so the two agree.
    const VersionActions::VersionFooter footer = footerFor(snippet);
    m_saveState->setState(m_saveStateValue, footer.status);
    m_revert->setEnabled(m_model.versionActions().canRevert());
    m_saveVersion->setEnabled(footer.canSave);
    refreshUsage();
}

// Shows at most one warning, in this order: a combination just refused, an invalid shortcut, a
// duplicate, a failed registration. The note about another snippet is left out in the first three
// cases, but it can stand beside the last.
void SnippetDetail::refreshWarnings(const Snippet& snippet) {
    const StatusCenter& status = m_model.statusCenter();
    std::optional<QString> warning;
    bool noteAllowed = false;
    if (const std::optional<QString> rejection = m_model.shortcutEditor().rejectionMessage(m_id)) {
        warning = rejection;
    } else if (status.invalidShortcutIDs().contains(m_id)) {
        warning = QStringLiteral("This shortcut can't be used — record it again");
    } else if (status.duplicateShortcutIDs().contains(m_id)) {
        warning = QStringLiteral("Another snippet already uses this shortcut");
    } else {
        noteAllowed = true;
        if (status.conflictedSnippetIDs().contains(m_id)) {
            // Without a callback for the picker's shortcut the general sentence is used; the
            // callback is asked at each refresh, so a changed picker shortcut is noticed then.
            const std::optional<WindowShortcut> picker =
                m_services.quickPickerShortcut ? m_services.quickPickerShortcut() : std::nullopt;
            const bool pickerHasIt =
                picker && snippet.keyCode == picker->keyCode && snippet.modifiers == picker->modifiers;
            warning =
                pickerHasIt
                    ? QStringLiteral(
                          "Keyquill’s Quick Picker uses this shortcut. Choose a different shortcut.")
                    : QStringLiteral("This shortcut failed to register — it may already be taken by another "
                                     "app. Try a rarer combination like Ctrl+Alt + a letter.");
        }
    }
    std::optional<QString> note;
    if (noteAllowed) {
        // This snippet cannot match itself: if it were among the duplicates, the branch above
        // would have ruled out the note. When A and B have the same shortcut and B is marked as
        // the duplicate, A's pane shows the note with B's name and B's pane shows the warning. The
        // first match is named and the rest are left out.
        for (const Snippet& other : m_model.store().snippets()) {
            if (status.duplicateShortcutIDs().contains(other.id) && sameShortcut(other, snippet)) {
                const QString name = other.label.isEmpty() ? QStringLiteral("Untitled snippet") : other.label;
                note = QStringLiteral("Also assigned to ") + name + QStringLiteral(", which is now disabled");
                break;
            }
        }
    }
    // A hidden line takes no room in the column, and its text is emptied so that no old sentence
    // stays behind.
    m_warning->setVisible(warning.has_value());
    m_warning->setText(warning.value_or(QString()));
    m_note->setVisible(note.has_value());
    m_note->setText(note.value_or(QString()));
}

void SnippetDetail::refreshUsage() {
    const bool offer = m_model.showsUsageReset();
    m_usageOffer->setVisible(offer);
    m_usageSummary->setVisible(!offer);
    // Announces when the offer appears, not at each refresh while it stays; m_offerShown remembers
    // the last state for this.
    if (offer && !m_offerShown && m_services.announcer)
        m_services.announcer->announce(usageResetPrompt);
    m_offerShown = offer;
    // The summary depends on the present time, so it can change without any new data;
    // scheduleUsageRefresh covers that case. While the offer is shown, the summary keeps its old
    // text.
    if (!offer)
        m_usageSummary->setText(m_model.store().usage().usageSummary(m_id, m_services.scheduler.now()));
}

// The scheduler call fires once, so the callback arms the next one. m_usageRefresh then holds the
// newest handle, which is the one the destructor has to cancel.
void SnippetDetail::scheduleUsageRefresh() {
    QPointer<SnippetDetail> detail(this);
    m_usageRefresh = m_services.scheduler.after(usageRefreshSeconds, [detail] {
        if (!detail)
            return;
        detail->refreshUsage();
        detail->scheduleUsageRefresh();
    });
}

void SnippetDetail::textEdited() {
    Snippet snippet = m_snippet.get();
    const QString text = m_editor->toPlainText();
    // Ends the loop from refresh through replaceText back to here, and skips changes that leave
    // the text as it was.
    if (snippet.text == text)
        return;
    // The first change of a run registers one undo step with the text from before it; later
    // changes join that step. Typing "abc" after "x" registers "x" at the "a", and the "b" and "c"
    // find the run open. The run closes when the undo stack changes for another reason.
    if (!m_typingRunOpen) {
        m_registeringTyping = true;
        TypingUndo::registerStep(m_undoManager, m_model, m_id, snippet.text);
        m_registeringTyping = false;
        m_typingRunOpen = true;
    }
    snippet.text = text;
    // The write can make the stores and the undo manager send signals before it returns. The first
    // flag keeps the typing run open, the second holds back refreshes that would read a
    // half-finished state.
    m_registeringTyping = true;
    m_writingText = true;
    m_snippet.set(snippet);
    m_writingText = false;
    m_registeringTyping = false;
    // Makes up for the refreshes held back above, now that both flags are down.
    refresh();
}

void SnippetDetail::nameEdited(const QString& name) {
    // Starts from a fresh read, so the write carries the snippet's current text and shortcut along
    // with the new name.
    Snippet snippet = m_snippet.get();
    snippet.label = name;
    m_snippet.set(snippet);
}

void SnippetDetail::saveVersion() {
    m_model.versionActions().saveVersion();
}

void SnippetDetail::copyText() {
    // The text comes from the binding, which textEdited writes at each change, so the copy
    // includes what was typed last.
    copyToPasteboard(m_snippet.get().text, m_services.pasteboard);
    setCopyFeedback(true);
    QPointer<SnippetDetail> detail(this);
    // Each Copy ends the feedback on its own; the earliest one ends it.
    m_services.scheduler.after(copiedFeedbackSeconds, [detail] {
        if (detail)
            detail->setCopyFeedback(false);
    });
}

void SnippetDetail::setCopyFeedback(bool shown) {
    m_copyFeedback = shown;
    m_copy->setText(shown ? copiedTitle : copyTitle);
    // The symbol is set again with the title because both show the feedback; a changed title also
    // changes the button's size, which the action row answers by placing its groups again.
    setSymbol(*m_copy, shown ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("doc.on.doc"));
}

void SnippetDetail::setPasteMessage(const std::optional<QString>& message) {
    m_pasteMessageValue = message;
    m_pasteMessage->setVisible(message.has_value());
    m_pasteMessage->setText(message.value_or(QString()));
}

// Pastes into whichever app is active after a delay. Any earlier message is cleared first, even
// when an empty text ends the test at once. The text is read before the wait, so edits made
// meanwhile do not change what is pasted.
void SnippetDetail::testPaste() {
    setPasteMessage(std::nullopt);
    const QString text = m_snippet.get().text;
    if (text.isEmpty())
        return;
    if (m_services.minimiseWindows)
        m_services.minimiseWindows();
    QPointer<SnippetDetail> detail(this);
    // The callbacks are copied so that the delayed call does not need the pane: the paste still
    // goes ahead when the selection has changed and the pane is gone, and just the message is
    // skipped.
    const std::function<bool()> isActive = m_services.isApplicationActive;
    const std::function<void(const QString&)> paste = m_services.pasteText;
    m_services.scheduler.after(testPasteDelay, [detail, isActive, paste, text] {
        // While this app is still the active one, the paste would land in its own window, so a
        // message is shown instead. Without an isApplicationActive callback the app counts as
        // inactive and the paste goes ahead.
        if (isActive && isActive()) {
            if (detail)
                detail->setPasteMessage(stillActiveMessage);
            return;
        }
        if (detail)
            detail->setPasteMessage(std::nullopt);
        if (paste)
            paste(text);
    });
}

bool SnippetDetail::isCompact() const {
    return m_actionRow->isCompact();
}

QString SnippetDetail::warningText() const {
    // isHidden tells whether the label itself was hidden, so the answer is right even before the
    // pane is on screen, when isVisible would be false for a label with a warning.
    return m_warning->isHidden() ? QString() : m_warning->text();
}

QString SnippetDetail::usageText() const {
    // Holds the summary of the last refresh without an offer, also while the offer hides the
    // label.
    return m_usageSummary->text();
}

QColor SnippetDetail::editorBorderColour() const {
    return m_editorFrame->colour();
}
