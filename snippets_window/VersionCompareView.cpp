/*
 * Shows one history version line by line against the current text or an earlier version, and
 * reports wishes to go back, restore or compare differently as signals. The constructor builds the
 * widgets once with empty texts; after that setInputs is the one way in for data. Static functions
 * derive the two texts, the title, the caption and the picker's numbers from the inputs, and
 * VersionDiff turns the two texts into lines. Header, comparison row and legend each hold several
 * arrangements for different widths, so they are refitted after their texts change.
 */
#include "snippets_window/VersionCompareView.h"

#include "library/VersionDiff.h"
#include "platform/ui/AccessibleContainer.h"
#include "platform/ui/SystemColorBinding.h"
#include "platform/ui/SystemColors.h"
#include "snippets_window/DiffLineDelegate.h"
#include "snippets_window/DiffLineModel.h"
#include "snippets_window/FittingArrangement.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "snippets_window/VersionComparisonPicker.h"
#include "snippets_window/VersionHistoryTexts.h"
#include "snippets_window/WindowFonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

QString versionName(qint64 number) {
    return QStringLiteral("Version %1").arg(number);
}

// Matches by number alone. Without a position there are no neighbours to compare with, so callers
// fall back to the current text.
std::optional<qsizetype> positionOf(const VersionCompareView::Inputs& inputs) {
    for (qsizetype index = 0; index < inputs.history.size(); ++index) {
        if (inputs.history[index].number == inputs.version.number)
            return index;
    }
    return std::nullopt;
}

QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Left to itself, QLabel guesses the format and could take text containing tags for rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

// A label's width when its text stands on one line, whether or not it wraps now.
int oneLineWidth(const QLabel& label) {
    // The size hint of a wrapping label describes its wrapped shape, so the text itself is
    // measured, with two spare pixels.
    return label.fontMetrics().horizontalAdvance(label.text()) + 2;
}

// The least width a layout gives the widget.
int leastWidth(const QWidget& widget) {
    // The Back button has its minimum width set by hand, while other widgets rely on their hint;
    // the larger value covers both.
    return std::max(widget.minimumWidth(), widget.minimumSizeHint().width());
}

constexpr int narrowButtonSpacing = 8;

QLabel* keySymbol(const QString& symbol, SystemColorBinding::Colour colour, QWidget* parent) {
    auto* label = plainLabel(symbol, WindowFonts::monospaced(11, QFont::Bold), parent);
    SystemColorBinding::bind(*label, {QPalette::WindowText}, std::move(colour));
    return label;
}

// The line list's frame: the text background in a rounded rectangle with a hairline border.
class DiffFrame : public QWidget {
public:
    explicit DiffFrame(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // A one-pixel pen is centred on its path. Inset by half a pixel, the path of a
        // 100-pixel-wide frame runs from 0.5 to 99.5 and its stroke fills 0 to 100, so no edge is
        // cut off.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(shape, SystemColors::textBackground());
        painter.setPen(QPen(SystemColors::separator(), 1));
        painter.drawPath(shape);
    }
};

} // namespace

VersionCompareView::VersionCompareView(QWidget* parent) : QWidget(parent), m_lines(new DiffLineModel(this)) {
    setObjectName(QStringLiteral("versions.compare"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(14);
    layout->setContentsMargins(24, 22, 24, 16);
    layout->addWidget(buildHeader());
    layout->addWidget(buildComparisonRow());

    auto* frame = new DiffFrame(this);
    auto* frameLayout = new QVBoxLayout(frame);
    // Keeps the list off the one-pixel border, which its rows could otherwise cover.
    frameLayout->setContentsMargins(1, 1, 1, 1);
    m_lineList = new QListView(frame);
    m_lineList->setObjectName(QStringLiteral("versions.diff"));
    m_lineList->setFrameShape(QFrame::NoFrame);
    m_lineList->setModel(m_lines);
    m_lineList->setItemDelegate(new DiffLineDelegate(*m_lines, m_lineList));
    m_lineList->setResizeMode(QListView::Adjust);
    m_lineList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_lineList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lineList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Neither the list nor its viewport fills its background, so the frame's rounded shape shows
    // behind the rows.
    m_lineList->setAutoFillBackground(false);
    m_lineList->viewport()->setAutoFillBackground(false);
    m_lineList->setAccessibleName(QStringLiteral("Differences"));
    // The viewport is watched rather than the list, because its width is what the lines wrap to
    // and it also changes when the scroll bar comes or goes.
    m_lineList->viewport()->installEventFilter(this);
    frameLayout->addWidget(m_lineList);
    layout->addWidget(frame, 1);
    layout->addWidget(buildLegend());

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape goes back only while the focus is inside this view, and stays free for other uses
    // elsewhere in the window.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &VersionCompareView::backRequested);
}

VersionCompareView::~VersionCompareView() = default;

bool VersionCompareView::eventFilter(QObject* watched, QEvent* event) {
    // Laying out can itself resize the viewport and arrive here again; the flag stops that from
    // recursing.
    if (watched == m_lineList->viewport() && event->type() == QEvent::Resize && !m_layingOutLines) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        // A change from 400 by 300 to 400 by 500 needs nothing here, while one from 400 to 385
        // wide wraps the lines anew.
        if (resize->size().width() != resize->oldSize().width())
            layOutLines();
    }
    return QWidget::eventFilter(watched, event);
}

void VersionCompareView::layOutLines() {
    // A list lays its rows out again only when its height changes; wrapped lines need it on every change of
    // width too, or a row stays shorter than its text. Laying out may show or hide the scroll bar, which
    // changes the width once more.
    m_layingOutLines = true;
    // Ends as soon as a pass leaves the width alone. If the first pass at 400 pixels brings up a
    // scroll bar and leaves 385, the second wraps to 385 and stops. The limit of three ends the
    // case where the bar comes and goes in turn.
    for (int pass = 0; pass < 3; ++pass) {
        const int width = m_lineList->viewport()->width();
        m_lineList->doItemsLayout();
        if (m_lineList->viewport()->width() == width)
            break;
    }
    m_layingOutLines = false;
}

QWidget* VersionCompareView::buildHeader() {
    auto* header = new FittingArrangement(this);
    auto* titleBlock = new QWidget(header);
    titleBlock->setObjectName(QStringLiteral("versions.compare.title"));
    auto* titleLayout = new QVBoxLayout(titleBlock);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(3);
    m_title = plainLabel({}, WindowFonts::system(17, QFont::DemiBold), titleBlock);
    m_caption = plainLabel({}, WindowFonts::system(12), titleBlock);
    WindowFonts::makeSecondary(*m_caption);
    m_caption->setWordWrap(true);
    titleLayout->addWidget(m_title);
    titleLayout->addWidget(m_caption);

    m_back = new QPushButton(header);
    auto* backLayout = new QHBoxLayout(m_back);
    backLayout->setContentsMargins(12, 0, 12, 0);
    backLayout->setSpacing(6);
    auto* backText = plainLabel(QStringLiteral("Back to Editing"), m_back->font(), m_back);
    auto* escText = plainLabel(QStringLiteral("Esc"), WindowFonts::system(11), m_back);
    WindowFonts::makeSecondary(*escText);
    // The labels lie on top of the button; letting the mouse through leaves presses and hovering
    // to the button itself.
    backText->setAttribute(Qt::WA_TransparentForMouseEvents);
    escText->setAttribute(Qt::WA_TransparentForMouseEvents);
    backLayout->addWidget(backText);
    backLayout->addWidget(escText);
    // A push button takes its size from its own text, which is empty here, so the width has to
    // come from the inner layout.
    m_back->setMinimumWidth(backLayout->sizeHint().width());
    m_back->setMinimumHeight(28);
    // For the same reason a screen reader would find no name on the button.
    m_back->setAccessibleName(QStringLiteral("Back to Editing"));
    connect(m_back, &QPushButton::clicked, this, &VersionCompareView::backRequested);

    m_restoreGroup = new QWidget(header);
    m_restoreGroup->setObjectName(QStringLiteral("versions.compare.restore"));
    auto* restoreLayout = new QHBoxLayout(m_restoreGroup);
    restoreLayout->setContentsMargins(0, 0, 0, 0);
    restoreLayout->setSpacing(0);
    m_restore = new QPushButton(m_restoreGroup);
    m_restore->setDefault(true);
    m_restore->setMinimumHeight(28);
    restoreLayout->addWidget(m_restore);
    connect(m_restore, &QPushButton::clicked, this, &VersionCompareView::restoreRequested);

    // Each entry pairs a function for the width an arrangement needs with one that builds its
    // layout, from wide to narrow. The widths are worked out when asked for, so they follow later
    // changes of text.
    header->setArrangements({
        {[titleBlock, this] {
             // Reserves 200 pixels for the title and the two gaps of 12 set in the layout below.
             // With buttons 140 and 160 pixels wide the row needs 524. A change to the spacing has
             // to be made in both places.
             return 200 + 12 + m_back->sizeHint().width() + 12 + m_restoreGroup->sizeHint().width();
         },
         [titleBlock, this]() -> QLayout* {
             auto* wide = new QHBoxLayout;
             wide->setSpacing(12);
             wide->addWidget(titleBlock, 1, Qt::AlignTop);
             wide->addWidget(m_back, 0, Qt::AlignTop);
             wide->addWidget(m_restoreGroup, 0, Qt::AlignTop);
             return wide;
         }},
        {[this] { return leastWidth(*m_back) + narrowButtonSpacing + leastWidth(*m_restoreGroup); },
         [titleBlock, this]() -> QLayout* {
             auto* narrow = new QVBoxLayout;
             narrow->setSpacing(10);
             narrow->addWidget(titleBlock);
             auto* buttons = new QHBoxLayout;
             buttons->setSpacing(narrowButtonSpacing);
             buttons->addWidget(m_back);
             buttons->addStretch(1);
             buttons->addWidget(m_restoreGroup);
             narrow->addLayout(buttons);
             return narrow;
         }},
    });
    // Collected so that setInputs can refit each row once its texts are new.
    m_arrangements.append(header);
    return header;
}

QWidget* VersionCompareView::buildComparisonRow() {
    auto* row = new FittingArrangement(this);
    auto* label = plainLabel(QStringLiteral("Compare with"), WindowFonts::caption(11, 0.66), row);
    WindowFonts::makeSecondary(*label);
    // The picker carries the words for readers.
    AccessibleContainer::hide(label);
    m_picker = new VersionComparisonPicker(row);
    m_picker->setObjectName(QStringLiteral("versions.compare.picker"));
    connect(m_picker, &VersionComparisonPicker::selected, this, &VersionCompareView::targetRequested);
    m_summary = plainLabel({}, WindowFonts::system(12), row);
    m_summary->setObjectName(QStringLiteral("versions.compare.summary"));
    WindowFonts::makeSecondary(*m_summary);

    // The summary label is shared by both arrangements, so each builder sets its wrapping and
    // alignment anew; what one leaves out would carry over from the other.
    row->setArrangements({
        {[label, this] {
             // The summary may be wrapped at the moment of asking, so its one-line width is
             // measured instead of its hint. Otherwise the row could misjudge when there is room
             // for one line again.
             return label->sizeHint().width() + 10 + m_picker->sizeHint().width() + 10 +
                    oneLineWidth(*m_summary);
         },
         [label, this]() -> QLayout* {
             m_summary->setWordWrap(false);
             m_summary->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
             auto* wide = new QHBoxLayout;
             wide->setSpacing(10);
             wide->addWidget(label);
             wide->addWidget(m_picker);
             wide->addStretch(1);
             wide->addWidget(m_summary);
             return wide;
         }},
        {[label, this] { return label->sizeHint().width() + 10 + leastWidth(*m_picker); },
         [label, this]() -> QLayout* {
             m_summary->setWordWrap(true);
             m_summary->setAlignment(Qt::AlignRight | Qt::AlignTop);
             auto* narrow = new QVBoxLayout;
             narrow->setSpacing(8);
             auto* top = new QHBoxLayout;
             top->setSpacing(10);
             top->addWidget(label);
             top->addWidget(m_picker);
             top->addStretch(1);
             narrow->addLayout(top);
             narrow->addWidget(m_summary);
             return narrow;
         }},
    });
    m_arrangements.append(row);
    return row;
}

QWidget* VersionCompareView::buildLegend() {
    auto* legend = new FittingArrangement(this);
    legend->setObjectName(QStringLiteral("versions.legend"));
    const QFont font = WindowFonts::system(11);
    // Hands the text label back through `text`, because only the key widget is returned for the
    // layouts.
    auto makeKey = [legend, &font](const QString& symbol, SystemColorBinding::Colour colour, QLabel*& text) {
        auto* key = new QWidget(legend);
        auto* layout = new QHBoxLayout(key);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(keySymbol(symbol, colour, key));
        text = plainLabel({}, font, key);
        WindowFonts::makeSecondary(*text);
        layout->addWidget(text);
        return key;
    };
    QLabel* removedText = nullptr;
    // This label stays empty until setInputs knows what the newer text is called; the wording for
    // removed lines is fixed.
    QWidget* added = makeKey(QStringLiteral("+"), SystemColors::green, m_addedKey);
    QWidget* removed = makeKey(QStringLiteral("\u2212"), SystemColors::red, removedText);
    removedText->setText(QStringLiteral(" removed from the older version"));
    auto* note = plainLabel(QStringLiteral("Screen readers read each line as \"added\" or \"removed\"."),
                            font, legend);
    WindowFonts::makeSecondary(*note);

    // These functions can run after buildLegend has returned, so they copy the pointers. makeKey
    // may borrow `font` by reference because it is only called in here.
    legend->setArrangements({
        {[=] {
             return added->sizeHint().width() + 18 + removed->sizeHint().width() + 18 + oneLineWidth(*note);
         },
         [=]() -> QLayout* {
             note->setWordWrap(false);
             auto* row = new QHBoxLayout;
             row->setSpacing(18);
             row->addWidget(added);
             row->addWidget(removed);
             row->addWidget(note);
             row->addStretch(1);
             return row;
         }},
        {[=] {
             // Two rows stand one above the other, so the wider one decides: keys of 100 and 150
             // pixels need 268, and a note of 320 makes it 320.
             return std::max(added->sizeHint().width() + 18 + removed->sizeHint().width(),
                             oneLineWidth(*note));
         },
         [=]() -> QLayout* {
             note->setWordWrap(false);
             auto* column = new QVBoxLayout;
             column->setSpacing(4);
             auto* keys = new QHBoxLayout;
             keys->setSpacing(18);
             keys->addWidget(added);
             keys->addWidget(removed);
             keys->addStretch(1);
             column->addLayout(keys);
             column->addWidget(note);
             return column;
         }},
        {[=] { return std::max(added->sizeHint().width(), removed->sizeHint().width()); },
         [=]() -> QLayout* {
             note->setWordWrap(true);
             auto* column = new QVBoxLayout;
             column->setSpacing(4);
             column->addWidget(added);
             column->addWidget(removed);
             column->addWidget(note);
             return column;
         }},
    });
    m_arrangements.append(legend);
    return legend;
}

// `before` is the older side. With versions 3, 4 and 5 in the history and 5 picked, `previous`
// sets 4 against 5 and `twoBack` sets 3 against 5. With 4 picked, `twoBack` has nothing to point
// at, and the result falls back to 4 against the current text. The returned target is the one
// really used.
VersionCompareView::Comparison VersionCompareView::comparison(const Inputs& inputs) {
    const std::optional<qsizetype> position = positionOf(inputs);
    if (inputs.target != VersionCompareTarget::current && position) {
        const qsizetype offset = inputs.target == VersionCompareTarget::previous ? 1 : 2;
        if (*position >= offset) {
            const VersionStore::Version& older = inputs.history[*position - offset];
            return {inputs.target, older.text, inputs.version.text, versionName(inputs.version.number)};
        }
    }
    return {VersionCompareTarget::current, inputs.version.text, inputs.current,
            QStringLiteral("Current text")};
}

// Follows the same positions as comparison(), so a number is filled in exactly when that target
// can be shown. The oldest version gets neither.
VersionCompareView::PickerNumbers VersionCompareView::pickerNumbers(const Inputs& inputs) {
    const std::optional<qsizetype> position = positionOf(inputs);
    PickerNumbers numbers;
    if (position && *position >= 1)
        numbers.previous = inputs.history[*position - 1].number;
    if (position && *position >= 2)
        numbers.older = inputs.history[*position - 2].number;
    return numbers;
}

bool VersionCompareView::matchesReference(const Inputs& inputs) {
    // Restoring replaces the saved text, so that is what counts; the current text stands in only
    // when no saved text is given.
    return inputs.version.text == inputs.savedText.value_or(inputs.current);
}

QString VersionCompareView::versionTitle(const Inputs& inputs) {
    const QString reference = inputs.savedText.value_or(inputs.current);
    // versionNumberMatching names one number, so of two versions with equal text just one is
    // titled "(Current)", although matchesReference holds for both.
    const bool isCurrent =
        VersionHistoryTexts::versionNumberMatching(reference, inputs.history) == inputs.version.number;
    return versionName(inputs.version.number) + (isCurrent ? QStringLiteral(" (Current)") : QString());
}

QString VersionCompareView::savedCaption(const Inputs& inputs) {
    const QString time =
        VersionHistoryTexts::versionTimeText(inputs.version.date, inputs.zone, inputs.locale);
    // The history's date text is the day, ", " and the time; the caption says "today at 9:41 AM".
    QString day =
        VersionHistoryTexts::versionDateText(inputs.version.date, inputs.now, inputs.zone, inputs.locale);
    // "Today, 9:41 AM" ends in ", " and the seven characters of the time, so nine are cut and
    // "Today" is left. A date text without that ending stays whole.
    if (day.endsWith(QStringLiteral(", ") + time))
        day.chop(time.size() + 2);
    // The word now stands mid-sentence. Other dates keep their capitals, which month names may
    // need.
    if (day == QStringLiteral("Today") || day == QStringLiteral("Yesterday"))
        day = day.toLower();
    // Passing the three values in one call fills the places in a single pass, so a percent sign
    // inside a value isn't taken for another place.
    return QStringLiteral("Saved %1 at %2 · %3")
        .arg(day, time, SnippetsWindowModel::textCountsLine(inputs.version.text));
}

void VersionCompareView::setInputs(const Inputs& inputs) {
    m_inputs = inputs;
    const Comparison shown = comparison(inputs);
    const VersionDiff diff(shown.before, shown.after);

    m_title->setText(versionTitle(inputs));
    m_caption->setText(savedCaption(inputs));
    m_restore->setText(QStringLiteral("Restore Version %1").arg(inputs.version.number));
    const bool matches = matchesReference(inputs);
    // Mirrors restoreVersion, which refuses a version whose text is already the saved one.
    m_restore->setEnabled(!inputs.editingDisabled && !matches);
    m_restoreGroup->setToolTip(matches ? QStringLiteral("This version matches the saved text.") : QString());
    const PickerNumbers numbers = pickerNumbers(inputs);
    // Takes the target that comparison() settled on, not the one asked for, so the picker agrees
    // with the lines on show after a fallback.
    m_picker->setState(shown.target, numbers.previous, numbers.older);
    m_summary->setText(diff.summary());
    m_addedKey->setText(QStringLiteral(" added in ") + shown.afterName);
    m_lines->setLines(diff.lines());
    // Comes last because the widths the arrangements ask for depend on the texts set above.
    for (FittingArrangement* arrangement : std::as_const(m_arrangements))
        arrangement->refit();
}

// Empty until the first setInputs, like the other text getters below.
QString VersionCompareView::titleText() const {
    return m_title->text();
}

QString VersionCompareView::captionText() const {
    return m_caption->text();
}

QString VersionCompareView::summaryText() const {
    return m_summary->text();
}

QString VersionCompareView::legendAddedText() const {
    return m_addedKey->text();
}
