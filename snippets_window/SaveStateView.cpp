/*
 * Shows the library's save state and a version status as one of four forms, with a paste problem
 * in a line above. The constructor builds the widgets once, and refresh() fills and shows the one
 * that fits. It runs at construction, on setState() and when the paste error changes, so the last
 * state given has to be kept between calls. formFor() makes the choice from its arguments alone;
 * sizeHint() and the getters for what is shown then follow m_form rather than decide again.
 */
#include "snippets_window/SaveStateView.h"

#include "library/StatusCenter.h"
#include "platform/ui/SystemColors.h"
#include "snippets_window/DraftMark.h"
#include "snippets_window/SaveFailureButton.h"
#include "snippets_window/SymbolLabel.h"
#include "snippets_window/WindowFonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// formFor() recognises a save in progress by comparing the state's text with this exact wording,
// ellipsis included; a text that differs falls through to the saved form.
const QString savingText = QStringLiteral("Saving…");
const QString editedHelp = QStringLiteral(
    "Save Version makes your changes the text the shortcut pastes and keeps a version in History.");

} // namespace

SaveStateView::SaveStateView(StatusCenter& status, AlertPresenter& alerts, QWidget* parent)
    : QWidget(parent), m_status(status), m_alerts(alerts) {
    setFont(WindowFonts::system(11.5));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    m_pasteError = new QLabel(this);
    WindowFonts::makeSecondary(*m_pasteError);
    m_pasteError->setWordWrap(true);
    layout->addWidget(m_pasteError);

    m_failure = new SaveFailureButton(this);
    connect(m_failure, &QPushButton::clicked, this, &SaveStateView::showDetails);
    layout->addWidget(m_failure);

    m_edited = new QWidget(this);
    m_edited->setObjectName(QStringLiteral("snippets.version.edited"));
    auto* editedLayout = new QHBoxLayout(m_edited);
    editedLayout->setContentsMargins(0, 0, 0, 0);
    editedLayout->setSpacing(6);
    m_editedMark = new DraftMark(m_edited);
    editedLayout->addWidget(m_editedMark, 0, Qt::AlignTop);
    m_editedText = new QLabel(m_edited);
    WindowFonts::makeSecondary(*m_editedText);
    m_editedText->setWordWrap(true);
    editedLayout->addWidget(m_editedText, 1);
    m_edited->setToolTip(editedHelp);
    m_edited->setAccessibleDescription(editedHelp);
    layout->addWidget(m_edited);

    m_plain = new SymbolLabel(this);
    WindowFonts::makeSecondary(m_plain->textLabel());
    m_plain->setWordWrap(true);
    layout->addWidget(m_plain);
    layout->addStretch(1);

    connect(&m_status, &StatusCenter::pasteErrorChanged, this, &SaveStateView::refresh);
    refresh();
}

// The order of the tests is the priority: a failure detail outranks any version status, and a
// version status outranks "Saving…". With the text "Saving…" and no detail, a status of "Saved
// 10:42" gives saved, no status gives saving, and a status that does not start with "Saved" gives
// edited.
SaveStateView::Form SaveStateView::formFor(const SnippetsWindowModel::SaveState& state,
                                           const std::optional<QString>& versionStatus) {
    if (state.detail)
        return Form::failure;
    if (versionStatus && !versionStatus->startsWith(QStringLiteral("Saved")))
        return Form::edited;
    if (!versionStatus && state.text == savingText)
        return Form::saving;
    return Form::saved;
}

void SaveStateView::setState(const SnippetsWindowModel::SaveState& state,
                             const std::optional<QString>& versionStatus) {
    m_state = state;
    m_versionStatus = versionStatus;
    refresh();
}

void SaveStateView::refresh() {
    const std::optional<QString>& pasteError = m_status.pasteError();
    m_pasteError->setVisible(pasteError.has_value());
    m_pasteError->setText(pasteError.value_or(QString()));

    m_form = formFor(m_state, m_versionStatus);
    // The texts go in before the line shows: showing it lays it out at once.
    switch (m_form) {
    case Form::failure:
        m_failure->setFailureText(m_state.text);
        break;
    case Form::edited:
        m_editedText->setText(*m_versionStatus);
        m_edited->setAccessibleName(DraftMark::accessibilityLabel + QStringLiteral(", ") + *m_versionStatus);
        break;
    case Form::saving:
        m_plain->setSymbol(QStringLiteral("clock"), SystemColors::secondaryLabel());
        m_plain->setText(m_state.text);
        break;
    case Form::saved:
        m_plain->setSymbol(QStringLiteral("checkmark.circle.fill"), SystemColors::green());
        m_plain->setText(m_versionStatus.value_or(m_state.text));
        break;
    }
    // m_plain serves both the saving and the saved form, so exactly one of these three widgets is
    // left showing.
    m_failure->setVisible(m_form == Form::failure);
    m_edited->setVisible(m_form == Form::edited);
    m_plain->setVisible(m_form != Form::failure && m_form != Form::edited);
    updateGeometry();
}

// The width is that of the widest line unwrapped, and the height is what the layout needs at that
// width: a paste error measuring 200 above a save line of 140 gives 200. isHidden() reads the
// widget's own flag, so the answer also holds before the window is shown, when isVisible() would
// still be false.
QSize SaveStateView::sizeHint() const {
    const auto oneLine = [](const QLabel& label) {
        return label.fontMetrics().horizontalAdvance(label.text()) + 2;
    };
    int width = m_pasteError->isHidden() ? 0 : oneLine(*m_pasteError);
    switch (m_form) {
    case Form::failure:
        width = std::max(width, m_failure->oneLineWidth());
        break;
    case Form::edited:
        width = std::max(width, m_editedMark->sizeHint().width() + m_edited->layout()->spacing() +
                                    oneLine(*m_editedText));
        break;
    default:
        width = std::max(width, m_plain->oneLineWidth());
        break;
    }
    return {width, heightForWidth(width)};
}

QString SaveStateView::shownText() const {
    switch (m_form) {
    case Form::failure:
        return m_failure->text();
    case Form::edited:
        return m_editedText->text();
    default:
        return m_plain->text();
    }
}

// The failure's symbol here, and its colour in shownSymbolColour(), repeat the literals in
// SaveFailureButton's constructor, so both places have to change together.
QString SaveStateView::shownSymbol() const {
    switch (m_form) {
    case Form::failure:
        return QStringLiteral("exclamationmark.circle.fill");
    case Form::edited:
        return QStringLiteral("pencil");
    default:
        return m_plain->symbol();
    }
}

QColor SaveStateView::shownSymbolColour() const {
    switch (m_form) {
    case Form::failure:
        return SystemColors::red();
    case Form::edited:
        return SystemColors::orange();
    default:
        return m_plain->symbolColour();
    }
}

QString SaveStateView::pasteErrorText() const {
    return m_pasteError->isHidden() ? QString() : m_pasteError->text();
}

void SaveStateView::showDetails() {
    // The button shows only in the failure form, but this method is public: without a detail there
    // is nothing to present, and the dereference below needs one.
    if (!m_state.detail)
        return;
    m_alerts.present(
        window(),
        AlertRequest{QStringLiteral("Snippet library"), *m_state.detail, {QStringLiteral("OK")}, 0, 0},
        [](int) {});
}
