/*
 * Builds and refreshes the column listing a snippet's saved versions, with the controls that
 * select, compare and delete them. The constructor creates the fixed widgets once. After that
 * setSnippet() or refresh() reads the history, picks a footer mode and passes both to
 * rebuildList() and rebuildFooter(), which update existing widgets instead of starting over. The
 * selection, compare target and restore highlight are not kept here but in the model's
 * versionActions(), so clicks write there and a refresh reads them back. Deletions are passed on
 * to the version store or to versionActions(), and a change of the restore highlight refreshes the
 * list and then scrolls to the restored row.
 */
#include "snippets_window/SnippetHistoryInspector.h"

#include "library/SnippetStore.h"
#include "library/UnicodeText.h"
#include "platform/Scheduler.h"
#include "platform/UndoManager.h"
#include "platform/ui/SystemColorBinding.h"
#include "platform/ui/SystemColors.h"
#include "snippets_window/BaselineCard.h"
#include "snippets_window/WindowFonts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These names go to the version store together with the undo manager when versions are deleted, so
// they name the action and are not button captions.
const QString deleteVersionAction = QStringLiteral("Delete Version");
const QString clearHistoryAction = QStringLiteral("Clear History");

QString versionTitle(qint64 number) {
    return QStringLiteral("Version %1").arg(number);
}

// Word wrap matters because the column has a fixed width and longer hints or save errors would
// otherwise be cut off.
QLabel* smallSecondary(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(WindowFonts::system(11));
    WindowFonts::makeSecondary(*label);
    label->setWordWrap(true);
    return label;
}

// The line is the filled background of a widget one pixel high. The frame ends up as NoFrame, so
// no frame drawing covers the bound separator colour.
QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    SystemColorBinding::bind(*line, {QPalette::Window}, SystemColors::separator);
    line->setFrameShadow(QFrame::Plain);
    line->setFrameShape(QFrame::NoFrame);
    return line;
}

} // namespace

// Sets up the permanent widgets and connections but reads no history. The list has its real
// content only after setSnippet(), since m_snippet is default-constructed until then.
SnippetHistoryInspector::SnippetHistoryInspector(SnippetsWindowModel& model, UndoManager& undoManager,
                                                 Scheduler& scheduler,
                                                 std::function<bool()> animationsEnabled, QWidget* parent)
    : QWidget(parent), m_model(model), m_undoManager(undoManager), m_scheduler(scheduler),
      m_animationsEnabled(std::move(animationsEnabled)) {
    setObjectName(QStringLiteral("versions.inspector"));
    setFixedWidth(columnWidth);
    setAutoFillBackground(true);
    SystemColorBinding::bind(*this, {QPalette::Window}, SystemColors::controlBackground);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(16, 18, 16, 10);
    headerLayout->setSpacing(3);
    auto* title = new QLabel(QStringLiteral("History"), header);
    title->setFont(WindowFonts::system(13, QFont::DemiBold));
    title->setAccessibleDescription(QStringLiteral("Heading"));
    auto* subtitle = smallSecondary(header);
    subtitle->setText(QStringLiteral("Keeps your last 5 saved versions"));
    headerLayout->addWidget(title);
    headerLayout->addWidget(subtitle);
    layout->addWidget(header);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, which fits with the horizontal scroll bar being
    // switched off; only the height can overflow.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listContent = new QWidget(m_scroll);
    m_listContent->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list = new QVBoxLayout(m_listContent);
    m_list->setContentsMargins(8, 0, 8, 8);
    // This row must stay at index 0 of m_list, because rebuildList() inserts the version rows from
    // index 1. Clicking it drops the version selection, which leads back to the current text.
    m_currentRow = new HistoryRow(QStringLiteral("versions.row.current"), true, m_listContent);
    connect(m_currentRow, &HistoryRow::clicked, this, &SnippetHistoryInspector::clearVersionSelection);
    m_list->addWidget(m_currentRow);
    m_baselineCard = new BaselineCard(m_listContent);
    // The card is reused for whichever version is the baseline, so its buttons read
    // m_baselineNumber at the time of the click instead of capturing a number. It is empty while
    // the card is hidden, and then a click does nothing.
    connect(&m_baselineCard->compareButton(), &QPushButton::clicked, this, [this] {
        if (m_baselineNumber)
            selectVersion(*m_baselineNumber);
    });
    connect(&m_baselineCard->deleteButton(), &QPushButton::clicked, this, [this] {
        if (m_baselineNumber)
            deleteHistoryVersion(*m_baselineNumber);
    });
    m_list->addWidget(m_baselineCard);
    m_empty = new QLabel(QStringLiteral("No saved versions yet"), m_listContent);
    WindowFonts::makeSecondary(*m_empty);
    m_empty->setContentsMargins(10, 10, 10, 10);
    m_list->addWidget(m_empty);
    // The stretch takes up spare height at the bottom, so a short history stays at the top of the
    // column.
    m_list->addStretch(1);
    m_scroll->setWidget(m_listContent);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(divider(this));

    auto* footer = new QWidget(this);
    m_footer = new QVBoxLayout(footer);
    m_footer->setContentsMargins(16, 12, 16, 14);
    // The error label has to be the footer's first item: rebuildFooter() counts hint positions
    // from it.
    m_saveError = smallSecondary(footer);
    m_footer->addWidget(m_saveError);
    // Both buttons share one container so that rebuildFooter() can hide them, and the space they
    // take, in one step.
    m_footerActions = new QWidget(footer);
    m_footerActions->setObjectName(QStringLiteral("versions.footer.actions"));
    auto* actions = new QHBoxLayout(m_footerActions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(6);
    m_deleteOlder = new QPushButton(QStringLiteral("Delete Older…"), m_footerActions);
    m_clear = new QPushButton(QStringLiteral("Clear History…"), m_footerActions);
    for (QPushButton* button : {m_deleteOlder, m_clear}) {
        button->setFont(WindowFonts::system(11.5));
        actions->addWidget(button);
    }
    actions->addStretch(1);
    connect(m_deleteOlder, &QPushButton::clicked, this, &SnippetHistoryInspector::confirmDeleteOlder);
    connect(m_clear, &QPushButton::clicked, this, &SnippetHistoryInspector::confirmClear);
    m_footer->addWidget(m_footerActions);
    layout->addWidget(footer);

    // The refresh comes first so that the restored version has a row, in its new style, before the
    // scroll looks it up. When the highlight has been cleared, the test fails and the list stays
    // where it is.
    connect(&m_model.versionActions(), &VersionActions::highlightedRestoreVersionNumberChanged, this, [this] {
        refresh();
        if (m_model.versionActions().highlightedRestoreVersionNumber())
            scrollToRestored();
    });
}

void SnippetHistoryInspector::setSnippet(const Snippet& snippet) {
    m_snippet = snippet;
    refresh();
}

// The callers rely on this list running from oldest to newest: the last element is taken as the
// latest version, and earlier positions as previous ones.
QList<VersionStore::Version> SnippetHistoryInspector::history() const {
    return m_model.store().versions().versions(m_snippet.id);
}

// Both the snippet store and its version store must accept writes. The same test sets the enabled
// state of the delete buttons and guards the deletions of one version and of the whole history.
bool SnippetHistoryInspector::canDelete() const {
    return !m_model.store().isReadOnly() && m_model.store().versions().writable();
}

// An injected function decides if there is one. With an empty function, the style's animation
// duration decides, and zero means no animation.
bool SnippetHistoryInspector::animationsOn() const {
    if (m_animationsEnabled)
        return m_animationsEnabled();
    return style()->styleHint(QStyle::SH_Widget_Animation_Duration, nullptr, this) > 0;
}

// A selection wins over the baseline case, so comparing the only automatic version gives the
// comparing footer and an ordinary row in place of the card.
VersionHistoryTexts::FooterMode
SnippetHistoryInspector::footerMode(const std::optional<qint64>& selected,
                                    const QList<VersionStore::Version>& history) {
    if (selected)
        return VersionHistoryTexts::FooterMode::comparing;
    if (VersionHistoryTexts::isOnlyBaseline(history))
        return VersionHistoryTexts::FooterMode::baseline;
    return VersionHistoryTexts::FooterMode::standard;
}

// Finds what the selected version is compared with. No value means there is no comparison, because
// nothing is selected or the selected number is not in the history. A CompareSide with an empty
// version means the comparison is with the current text. Callers must keep these two apart.
std::optional<SnippetHistoryInspector::CompareSide>
SnippetHistoryInspector::compareSide(const std::optional<qint64>& selected, VersionCompareTarget target,
                                     const QList<VersionStore::Version>& history,
                                     const QString& currentText) {
    if (!selected)
        return std::nullopt;
    qsizetype position = -1;
    for (qsizetype index = 0; index < history.size(); ++index) {
        if (history[index].number == *selected)
            position = index;
    }
    if (position < 0)
        return std::nullopt;
    // The offset is how many places back in the history the other side lies; 0 stands for the
    // current text.
    const qsizetype offset = target == VersionCompareTarget::previous  ? 1
                             : target == VersionCompareTarget::twoBack ? 2
                                                                       : 0;
    // With versions 3, 4, 5 and 5 selected, position is 2, so previous gives 4 and twoBack gives
    // 3. With 4 selected, position is 1 and twoBack would fall before the start, so the code goes
    // on to the current text instead.
    if (offset > 0 && position >= offset)
        return CompareSide{history[position - offset].number};
    // When a version already holds the current text, that version is named as the other side. The
    // "Current text" row is hidden in that case, so the mark needs a version row to go on.
    if (const std::optional<qint64> matching =
            VersionHistoryTexts::versionNumberMatching(currentText, history))
        return CompareSide{matching};
    return CompareSide{};
}

// A row has one style even when several apply, so the order of the tests is the priority:
// selected, then restored, then compared. If version 5 is both selected and highlighted, it is
// drawn as selected. An empty optional never equals a number, so unset states match no row.
HistoryRow::Style SnippetHistoryInspector::rowStyle(qint64 number, const std::optional<qint64>& selected,
                                                    const std::optional<qint64>& highlighted,
                                                    const std::optional<CompareSide>& side) {
    if (selected == number)
        return HistoryRow::Style::selected;
    if (highlighted == number)
        return HistoryRow::Style::restored;
    if (side && side->version == number)
        return HistoryRow::Style::compared;
    return HistoryRow::Style::plain;
}

// The history and mode are read once and shared, so the list and the footer describe the same
// state.
void SnippetHistoryInspector::refresh() {
    const QList<VersionStore::Version> versions = history();
    const VersionHistoryTexts::FooterMode mode =
        footerMode(m_model.versionActions().selectedVersionNumber(), versions);
    rebuildList(versions, mode);
    rebuildFooter(versions, mode);
}

// Brings the rows in line with the history. Rows are kept by version number across refreshes, so
// an existing widget can animate from its old style to the new one; only missing rows are created
// and only stale ones deleted.
void SnippetHistoryInspector::rebuildList(const QList<VersionStore::Version>& versions,
                                          VersionHistoryTexts::FooterMode mode) {
    const bool baseline = mode == VersionHistoryTexts::FooterMode::baseline;
    m_list->setSpacing(baseline ? 6 : 2);
    const std::optional<qint64>& selected = m_model.versionActions().selectedVersionNumber();
    const std::optional<CompareSide> side =
        compareSide(selected, m_model.versionActions().compareTarget(), versions, m_snippet.text);
    const bool animated = animationsOn();

    bool textIsSaved = false;
    for (const VersionStore::Version& version : versions)
        textIsSaved = textIsSaved || version.text == m_snippet.text;
    // An empty history shows the "No saved versions yet" label instead of this row. The condition
    // also guarantees that versions.back() below has an element.
    const bool showCurrent = !versions.isEmpty() && !textIsSaved;
    m_currentRow->setVisible(showCurrent);
    if (showCurrent) {
        const qint64 count = UnicodeText::characterCount(m_snippet.text);
        // The difference is measured against the latest version: 120 characters now and 100 in
        // that version give 20, and a shorter text gives a negative number.
        const qint64 difference = count - UnicodeText::characterCount(versions.back().text);
        const QString detail = QStringLiteral("Not saved as a version · %1 characters · %2")
                                   .arg(count)
                                   .arg(VersionHistoryTexts::signedCountText(difference));
        m_currentRow->setLines(QStringLiteral("Current text"), {}, {detail});
        m_currentRow->setAccessibleName(QStringLiteral("Current text. ") + detail);
        // Only a CompareSide without a version refers to this row. Without the test for side
        // itself, the row would be marked as compared when no comparison is on.
        m_currentRow->setStyle(
            side && !side->version ? HistoryRow::Style::compared : HistoryRow::Style::plain, animated);
    }

    // Baseline mode means the history holds just its automatic first version, so front() is that
    // version. In other modes the number is reset so that the card's buttons have nothing to act
    // on.
    m_baselineCard->setVisible(baseline);
    if (baseline)
        showBaselineCard(versions.front(), versions);
    else
        m_baselineNumber.reset();

    // In baseline mode the card stands in for the version's row. Leaving rows empty makes the loop
    // below delete any row left from an earlier mode.
    const QList<VersionStore::Version> rows =
        baseline ? QList<VersionStore::Version>() : VersionHistoryTexts::newestFirst(versions);
    QSet<qint64> wanted;
    for (const VersionStore::Version& version : rows)
        wanted.insert(version.number);
    // Deleting the widget also takes it out of the layout. erase() returns the next iterator, so
    // the loop advances by itself only when a row is kept.
    for (auto row = m_rows.begin(); row != m_rows.end();) {
        if (!wanted.contains(row.key())) {
            delete row.value();
            row = m_rows.erase(row);
        } else {
            ++row;
        }
    }
    // The "Current" badge goes by the saved text when there is one, while the "Current text" row
    // goes by m_snippet.text, which may be a draft. With unsaved edits both can therefore show:
    // the badge on the version last saved, and the row for the draft.
    const std::optional<QString> savedText = m_model.versionActions().savedText(m_snippet.id);
    const std::optional<qint64> currentNumber = m_model.versionActions().savedVersionNumber(
        m_snippet.id, savedText.value_or(m_snippet.text), versions);
    // One reading of the clock serves all rows, so their time texts are relative to the same
    // moment.
    const double now = m_scheduler.now();
    QList<HistoryRow*> added;
    // Index 0 belongs to the "Current text" row, which keeps its place even when hidden.
    int position = 1;
    for (const VersionStore::Version& version : rows) {
        HistoryRow* row = m_rows.value(version.number);
        const qint64 number = version.number;
        if (!row) {
            row = new HistoryRow(QStringLiteral("versions.row.%1").arg(number), false, m_listContent);
            // The number is captured by value, since the row and its connection outlive this loop.
            connect(row, &HistoryRow::clicked, this, [this, number] { selectVersion(number); });
            m_rows.insert(number, row);
            added.append(row);
        }
        // Inserting a widget that is already in the layout moves it. If rows 5 and 4 exist and 6
        // is added, they land at 1, 2 and 3 as 6, 5, 4, ahead of the card, the empty label and the
        // stretch.
        m_list->insertWidget(position++, row);
        const bool isCurrent = currentNumber == number;
        QStringList details;
        if (const std::optional<QString> label = version.label())
            details.append(*label);
        details.append(VersionHistoryTexts::versionDetailText(version, versions, now));
        row->setLines(versionTitle(number), isCurrent ? QStringLiteral("Current") : QString(), details);
        row->setStyle(
            rowStyle(number, selected, m_model.versionActions().highlightedRestoreVersionNumber(), side),
            animated);
        // The accessible name puts the row's separate texts into one phrase, such as "Version 4.
        // Current." followed by the details.
        QStringList spoken{versionTitle(number) + QLatin1Char('.')};
        if (isCurrent)
            spoken.append(QStringLiteral("Current."));
        spoken.append(details);
        row->setAccessibleName(spoken.join(QLatin1Char(' ')));
        if (!selected) {
            // Taken before addTrashButton(), because afterwards the row has a button in any case.
            // The click is connected only when the button is new; connecting on each refresh would
            // make one click run the deletion several times.
            const bool added = !row->trashButton();
            QToolButton& trash = row->addTrashButton(QStringLiteral("Delete Version %1").arg(number));
            if (added)
                connect(&trash, &QToolButton::clicked, this,
                        [this, number] { deleteHistoryVersion(number); });
            // An earlier comparison may have hidden the button, so it is shown again explicitly.
            // While a version is selected, the branch below hides it.
            trash.setVisible(true);
            trash.setEnabled(canDelete());
        } else if (row->trashButton()) {
            row->trashButton()->setVisible(false);
        }
    }
    m_empty->setVisible(versions.isEmpty());
    // Readers list a widget's children in the order they were made; a version saved later is drawn first.
    for (int index = 0; index < m_list->count(); ++index) {
        // raise() puts a widget last among its siblings, so raising them all in layout order
        // leaves the child order equal to the order on screen. The stretch item has no widget,
        // hence the test.
        if (QWidget* widget = m_list->itemAt(index)->widget())
            widget->raise();
    }
    // New rows are shown last, once their text, style and position are set.
    for (HistoryRow* row : std::as_const(added))
        row->show();
}

// Fills the card that replaces the row in baseline mode, and stores the number that its Compare
// and Delete buttons use.
void SnippetHistoryInspector::showBaselineCard(const VersionStore::Version& version,
                                               const QList<VersionStore::Version>& versions) {
    m_baselineNumber = version.number;
    const std::optional<QString> savedText = m_model.versionActions().savedText(m_snippet.id);
    // As for the rows, the saved text is preferred over a possible draft. If no version matches,
    // the optional is empty and the comparison is false.
    const bool isCurrent = VersionHistoryTexts::versionNumberMatching(savedText.value_or(m_snippet.text),
                                                                      versions) == version.number;
    QStringList details;
    if (const std::optional<QString> label = version.label())
        details.append(*label);
    details.append(VersionHistoryTexts::versionDetailText(version, versions, m_scheduler.now()));
    m_baselineCard->setLines(versionTitle(version.number), isCurrent, details);
    m_baselineCard->deleteButton().setEnabled(canDelete());
    m_baselineCard->deleteButton().setAccessibleName(QStringLiteral("Delete Version %1").arg(version.number));
}

// Updates the footer for the mode. Its layout order is the save error, then the hints, then the
// buttons.
void SnippetHistoryInspector::rebuildFooter(const QList<VersionStore::Version>& versions,
                                            VersionHistoryTexts::FooterMode mode) {
    m_footer->setSpacing(mode == VersionHistoryTexts::FooterMode::baseline ? 6 : 8);
    const std::optional<QString>& saveError = m_model.store().versions().saveError();
    m_saveError->setVisible(saveError.has_value());
    m_saveError->setText(saveError.value_or(QString()));
    const QStringList hints = VersionHistoryTexts::historyHints(mode);
    // Hint labels are reused: surplus ones are deleted from the end and missing ones added, so
    // that afterwards each text has exactly one label.
    while (m_hints.size() > hints.size())
        delete m_hints.takeLast();
    while (m_hints.size() < hints.size()) {
        QLabel* hint = smallSecondary(this);
        // The 1 skips the error label. With two hints present, the next goes in at index 3, just
        // before the buttons. The insertion also moves the label from this widget into the footer,
        // so show() comes after it.
        m_footer->insertWidget(1 + int(m_hints.size()), hint);
        hint->show();
        m_hints.append(hint);
    }
    for (qsizetype index = 0; index < hints.size(); ++index)
        m_hints[index]->setText(hints[index]);
    // The buttons appear only in standard mode, so neither a comparison nor a lone baseline offers
    // these bulk deletions.
    m_footerActions->setVisible(mode == VersionHistoryTexts::FooterMode::standard);
    m_deleteOlder->setEnabled(canDelete() && VersionHistoryTexts::deleteOlderCandidate(versions).has_value());
    m_clear->setEnabled(canDelete() && !versions.isEmpty());
}

// Walks the layout and not m_rows, because the map is sorted by ascending number while the result
// must follow the order on screen. The cast skips the card, the label and the stretch.
QList<qint64> SnippetHistoryInspector::shownVersionNumbers() const {
    QList<qint64> numbers;
    for (int index = 0; index < m_list->count(); ++index) {
        auto* row = qobject_cast<HistoryRow*>(m_list->itemAt(index)->widget());
        if (row && row != m_currentRow && !row->isHidden())
            numbers.append(m_rows.key(row));
    }
    return numbers;
}

// Lists the texts from top to bottom. isHidden() reports whether the label itself was hidden, so
// the result is right even before the window is on screen, when isVisible() would be false.
QStringList SnippetHistoryInspector::footerTexts() const {
    QStringList texts;
    if (!m_saveError->isHidden())
        texts.append(m_saveError->text());
    for (const QLabel* hint : m_hints)
        texts.append(hint->text());
    return texts;
}

bool SnippetHistoryInspector::showsFooterActions() const {
    return !m_footerActions->isHidden();
}

bool SnippetHistoryInspector::showsEmptyText() const {
    return !m_empty->isHidden();
}

// Only the model is changed here; the rows take on the new selection when refresh() runs.
void SnippetHistoryInspector::selectVersion(qint64 number) {
    m_model.versionActions().setSelectedVersionNumber(number);
}

void SnippetHistoryInspector::clearVersionSelection() {
    m_model.versionActions().setSelectedVersionNumber(std::nullopt);
}

// Drops the message and highlight of an earlier restore. Deletions call this before they touch the
// store, so neither is left over from a history that has since changed.
void SnippetHistoryInspector::clearRestoreState() {
    m_model.versionActions().setRestoreMessage(std::nullopt);
    m_model.versionActions().clearRestoreHighlight();
}

// The check is repeated here because the method is public and can be called without going through
// a button that canDelete() has disabled. The undo manager is passed along so that the store can
// register the deletion.
void SnippetHistoryInspector::deleteHistoryVersion(qint64 number) {
    if (!canDelete())
        return;
    clearRestoreState();
    m_model.store().versions().deleteVersion(m_snippet.id, deleteVersionAction, &m_undoManager, number);
}

void SnippetHistoryInspector::clearSnippetHistory() {
    if (!canDelete())
        return;
    clearRestoreState();
    m_model.store().versions().clearHistory(m_snippet.id, clearHistoryAction, &m_undoManager);
}

// The candidate is worked out again from the present history, since that may have changed while
// the confirmation was open. Without a candidate nothing happens.
void SnippetHistoryInspector::deleteOlderHistoryVersions() {
    if (const std::optional<qint64> keep = VersionHistoryTexts::deleteOlderCandidate(history()))
        m_model.versionActions().deleteOlderVersions(m_snippet.id, *keep);
}

void SnippetHistoryInspector::confirmDeleteOlder() {
    const AlertRequest alert{deleteOlderTitle,
                             VersionHistoryTexts::deleteOlderMessage(history()),
                             {QStringLiteral("Cancel"), QStringLiteral("Delete Older Versions")},
                             std::nullopt,
                             0};
    // The answer may arrive after this widget is gone, so the callback holds a QPointer, which
    // turns null on destruction. Button numbers follow the caption list: 0 is Cancel and 1 is the
    // deletion.
    QPointer<SnippetHistoryInspector> inspector(this);
    m_model.alertPresenter().present(window(), alert, [inspector](int button) {
        if (inspector && button == 1)
            inspector->deleteOlderHistoryVersions();
    });
}

void SnippetHistoryInspector::confirmClear() {
    // The shortcut is taken from the platform's undo key, so on Windows the message ends in "Undo
    // with Ctrl+Z."
    const AlertRequest alert{clearTitle,
                             QStringLiteral("Your snippet's current text stays. Undo with %1.")
                                 .arg(QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText)),
                             {QStringLiteral("Cancel"), QStringLiteral("Clear History")},
                             std::nullopt,
                             0};
    QPointer<SnippetHistoryInspector> inspector(this);
    m_model.alertPresenter().present(window(), alert, [inspector](int button) {
        if (inspector && button == 1)
            inspector->clearSnippetHistory();
    });
}

// Requires a highlighted version number, which the caller checks before the dereference. The
// version may still have no row, for example while the baseline card replaces it, and then nothing
// scrolls.
void SnippetHistoryInspector::scrollToRestored() {
    HistoryRow* row = m_rows.value(*m_model.versionActions().highlightedRestoreVersionNumber());
    if (!row)
        return;
    // Rows may just have been inserted or moved, so the layout is applied now; otherwise the
    // positions read below could be out of date.
    m_list->activate();
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const int top = row->mapTo(m_listContent, QPoint(0, 0)).y();
    // Centres the row in the viewport. With a top of 600, a viewport of 400 and a row of 40, the
    // target is 600 - 180 = 420. A row at 100 would give -80 and is clamped to the bar's minimum.
    const int target = std::clamp(top - (m_scroll->viewport()->height() - row->height()) / 2, bar->minimum(),
                                  bar->maximum());
    // An animation still running would go on writing to the same scroll bar and compete with the
    // new target.
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    if (!animationsOn() || target == bar->value()) {
        bar->setValue(target);
        return;
    }
    m_scrollAnimation = new QPropertyAnimation(bar, "value", this);
    m_scrollAnimation->setDuration(HistoryRow::animationMilliseconds);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    m_scrollAnimation->setStartValue(bar->value());
    m_scrollAnimation->setEndValue(target);
    // The animation deletes itself when it stops, and the QPointer then becomes null. That is how
    // scrollAnimation() comes to report that nothing is moving.
    m_scrollAnimation->start(QAbstractAnimation::DeleteWhenStopped);
}
