/*
 * Shows the selected Help topic as widgets built from the elements HelpContent returns. Signals
 * from the model, the library, the preferences and the status centre lead to render(), which
 * replaces the scroll area's content only when what it would show has changed. Clicks go the other
 * way: perform() changes the model's topic or posts a window request, and the view follows through
 * the signals. The content is disposable, so what must survive a rebuild is kept outside it: the
 * copied state in a member, the keyboard focus as a text key. check() reads the services afresh on
 * each call and serves the card, the report and the announcement.
 */
#include "info_windows/HelpView.h"

#include "controls/MakerLinks.h"
#include "hotkeys/HotKeyManager.h"
#include "info_windows/HelpContent.h"
#include "info_windows/HelpTexts.h"
#include "info_windows/HelpWindowModel.h"
#include "info_windows/InfoStyle.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "platform/Pasteboard.h"
#include "platform/Scheduler.h"
#include "platform/desktop/AccessibilityAnnouncer.h"
#include "platform/ui/AccessibleContainer.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/SystemSymbols.h"
#include "preferences/PreferencesModel.h"
#include "window_requests/AppWindow.h"
#include "window_requests/WindowRequests.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {
const QString copyTitle = QStringLiteral("Copy diagnostic report");
const QString copiedTitle = QStringLiteral("Report copied");

// Set on the button in renderCheckCard() and searched for in restoreFocus(), so both have to use
// this constant.
const QString runCheckName = QStringLiteral("help.check.again");

// Fixed in both directions, so a layout with spare room doesn't stretch the button.
QPushButton* fixedButton(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// Names a control so that its counterpart in rebuilt content is found again.
QString focusKeyOf(const QWidget* widget) {
    // The text is part of the key because many content buttons have no object name. "Open
    // Snippets…" gives the class name, an empty line and that text; the line feeds keep the three
    // parts apart.
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    else if (const auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('\n') + widget->objectName() +
           QLatin1Char('\n') + text;
}
} // namespace

// The support link is built from m_about, because the parameter about has already been moved from.
// It therefore needs m_about to be initialised before m_supportURL.
HelpView::HelpView(Services services, About about, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_about(std::move(about)),
      m_supportURL(HelpTexts::mailtoURL(m_about.supportAddress)) {
    setObjectName(QStringLiteral("help"));
    InfoStyle::setPointSize(this, 10);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->setSpacing(0);

    m_topicMenu = new QComboBox(this);
    m_topicMenu->setAccessibleName(QStringLiteral("Help topic"));
    // Items are added in allCases order, so a menu index is also an index into that array.
    // render() sets the index from the enum value instead, so the enum and allCases must keep the
    // same order.
    for (HelpTopic::Kind kind : HelpTopic::allCases) {
        const HelpTopic topic(kind);
        m_topicMenu->addItem(SystemSymbols::icon(topic.symbol(), QPalette::Text), topic.rawValue());
    }
    m_topicMenu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* menuRow = new QHBoxLayout;
    menuRow->setContentsMargins(28, 0, 28, 16);
    menuRow->addWidget(m_topicMenu);
    menuRow->addStretch();
    layout->addLayout(menuRow);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    InfoStyle::setColor(divider, SystemColors::separator);
    layout->addWidget(divider);

    m_scrollArea = new QScrollArea(this);
    // The content is resized to the width of the area, so its texts wrap there; with that, no
    // horizontal scroll bar is needed.
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_scrollArea, 1);

    // activated is emitted when the user picks an item, not when render() calls setCurrentIndex(),
    // so updating the menu doesn't write back to the model.
    connect(m_topicMenu, &QComboBox::activated, this, [this](int index) {
        m_services.model.setSelectedTopic(HelpTopic(HelpTopic::allCases[static_cast<size_t>(index)]));
    });
    connect(&m_services.model, &HelpWindowModel::selectedTopicChanged, this, &HelpView::render);
    // The snippets matter to Help because the check card's result carries their number.
    connect(&m_services.store, &SnippetStore::snippetsChanged, this, &HelpView::render);
    connect(&m_services.preferences, &PreferencesModel::valuesChanged, this, &HelpView::render);
    // The loop works because the four signals have the same type; one with other parameters needs
    // its own connect call.
    for (auto signal :
         {&StatusCenter::accessibilityGrantedChanged, &StatusCenter::conflictedSnippetIDsChanged,
          &StatusCenter::duplicateShortcutIDsChanged, &StatusCenter::invalidShortcutIDsChanged})
        connect(&m_services.status, signal, this, &HelpView::render);
    // Builds the first content, without waiting for one of the signals above.
    render();
}

HelpView::~HelpView() {
    // The pending call captures this, so it must not run after the view is gone.
    m_resetCopied.cancel();
}

HelpCheck HelpView::check() const {
    const StatusCenter& status = m_services.status;
    // The values fill HelpCheck::Inputs by position: permission, snippets, failures, duplicates,
    // invalid, registered. The counts are all numbers, so two swapped ones would still compile and
    // give a wrong message.
    return HelpCheck::evaluate({status.accessibilityGranted(), m_services.store.snippets().size(),
                                status.conflictedSnippetIDs().size(), status.duplicateShortcutIDs().size(),
                                status.invalidShortcutIDs().size(),
                                static_cast<qint64>(m_services.hotKeys.registeredCombos().size())});
}

// The report runs the check anew, so it states the situation at the moment of the click.
void HelpView::copyDiagnosticReport() {
    const QString report =
        HelpTexts::diagnosticReport(check(), {m_about.version, m_about.build, m_about.systemName,
                                              m_services.status.registrationErrorCode()});
    m_services.pasteboard.clearContents();
    m_services.pasteboard.writeText(report, {}, false);
    setCopied(true);
}

// The state lives in m_copied and not in the button's text, so a row built during this time starts
// with the right title.
void HelpView::setCopied(bool copied) {
    // A second click while the title says "Report copied" still writes the report but doesn't
    // restart the timer; the title returns copiedDuration after the first click.
    if (copied == m_copied)
        return;
    m_copied = copied;
    m_resetCopied.cancel();
    if (m_copied)
        m_resetCopied = m_services.scheduler.after(copiedDuration, [this] { setCopied(false); });
    if (m_copyButton)
        m_copyButton->setText(m_copied ? copiedTitle : copyTitle);
}

// Permission is refreshed and the snippets are registered before check() is read for the
// announcement, so the spoken sentence reflects both steps.
void HelpView::runCheckAgain() {
    m_services.status.setAccessibilityGranted(m_services.permissionCheck());
    m_services.hotKeys.registerSnippets(m_services.store.snippets());
    // The button keeps the focus, so a reader would hear nothing of a card that changed or stayed.
    if (m_services.announcer)
        m_services.announcer->announce(check().message);
}

// Serves the buttons of the topic lists and the check card's own button. Nothing is drawn from
// here: a new topic reaches the screen through selectedTopicChanged, and windows are asked for by
// a posted request.
void HelpView::perform(HelpElement::Action action) {
    switch (action) {
    case HelpElement::Action::none:
        return;
    case HelpElement::Action::openPermissionHelp:
        // Linux has no settings pane for this; Troubleshooting says what to do.
        m_services.model.setSelectedTopic(HelpTopic::troubleshooting);
        return;
    case HelpElement::Action::openSnippets:
        m_services.requests.post(AppWindow(AppWindow::snippets));
        return;
    case HelpElement::Action::showWelcome:
        m_services.requests.post(AppWindow(AppWindow::welcome));
        return;
    }
}

// Decides first whether anything changed, then notes the focus, builds the new content apart from
// the old, swaps the two and gives the focus back. That order matters, since the focus key can
// only be read while the old widgets are in place.
void HelpView::render() {
    const HelpTopic topic = m_services.model.shownTopic();
    // Done before the early return below, so the menu shows the model's topic even if the content
    // stays. Pasting has the enum value 2 and selects the third item.
    m_topicMenu->setCurrentIndex(static_cast<int>(topic));

    const PreferenceValues& values = m_services.preferences.values();
    // The store knows the library file, while Privacy names its folder:
    // "/home/user/data/library.json" becomes "/home/user/data" and is shown as "~/data".
    const HelpContent::Inputs inputs{
        {m_services.status.accessibilityGranted(), values.restoreClipboard, values.restoreDelay},
        m_about.updaterInstalled,
        MakerLinks::privacyPolicyURL(),
        HelpTexts::shownFolder(QFileInfo(m_services.store.fileURL()).absolutePath(), QDir::homePath())};
    const QList<HelpElement> elements = HelpContent::elements(topic, inputs);
    // The check result takes part in the comparison only if the topic shows it. Otherwise a
    // default value stands in, so a new snippet doesn't rebuild a topic such as Privacy.
    const bool showsCheck = std::any_of(elements.begin(), elements.end(), [](const HelpElement& element) {
        return element.kind == HelpElement::Kind::checkCard;
    });
    // Content built anew would take the focus from the reader's place, for nothing.
    const Shown shown{topic, elements, showsCheck ? check() : HelpCheck{}};
    if (shown == m_shown)
        return;
    m_shown = shown;
    // Stays empty when the focus is outside the content, for instance in the topic menu; the focus
    // is then left where it is.
    QString focusKey;
    const QWidget* focused = QApplication::focusWidget();
    if (focused && m_scrollArea->widget() && m_scrollArea->widget()->isAncestorOf(focused))
        focusKey = focusKeyOf(focused);

    // Built without a parent, so the old content stays in place until the new one is complete.
    // setWidget() below takes ownership.
    auto* content = new QWidget;
    // Its height is what its wrapped lines need at the width it gets, not the far taller height of every line
    // wrapped at its narrowest, which would give the scroll area a scroll bar the content does not need.
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(28, 20, 28, 24);
    column->setSpacing(18);
    QLabel* title = InfoStyle::text(topic.rawValue(), content);
    InfoStyle::setPointSize(title, 15, QFont::Bold);
    title->setAccessibleDescription(QStringLiteral("heading"));
    column->addWidget(title);

    // These three carry state across the loop: the grid appears with the first problem card, the
    // counter gives each card its cell, and the extra layout begins at the check card.
    QGridLayout* problemGrid = nullptr;
    int problems = 0;
    QVBoxLayout* troubleshooting = nullptr;
    for (const HelpElement& element : elements) {
        if (element.kind == HelpElement::Kind::checkCard) {
            troubleshooting = new QVBoxLayout;
            troubleshooting->setSpacing(16);
            column->addLayout(troubleshooting);
        }
        // Elements before a check card go to the main column, and those from the check card on go
        // to the troubleshooting layout with its tighter spacing of 16 instead of 18.
        QBoxLayout* target = troubleshooting ? troubleshooting : column;
        if (element.kind == HelpElement::Kind::problemCard) {
            if (!problemGrid) {
                problemGrid = new QGridLayout;
                problemGrid->setHorizontalSpacing(12);
                problemGrid->setVerticalSpacing(12);
                problemGrid->setColumnStretch(0, 1);
                problemGrid->setColumnStretch(1, 1);
                target->addLayout(problemGrid);
            }
            // Fills the grid row by row: cards 0 to 3 land in cells (0,0), (0,1), (1,0) and (1,1).
            problemGrid->addWidget(renderElement(element, content), problems / 2, problems % 2);
            ++problems;
            continue;
        }
        QWidget* widget = renderElement(element, content);
        // An empty alignment lets a widget fill the column's width, which wrapped text and cards
        // need. Buttons and links keep their own width at the left.
        const bool stretches = element.kind == HelpElement::Kind::section ||
                               element.kind == HelpElement::Kind::checkCard ||
                               element.kind == HelpElement::Kind::reportRow;
        target->addWidget(widget, 0, stretches ? Qt::Alignment() : Qt::AlignLeft);
    }
    // Takes up spare height, so a short topic stays at the top.
    column->addStretch(1);

    // The old content may hold the button whose click brought us here; it goes once that click is over.
    if (QWidget* old = m_scrollArea->takeWidget())
        old->deleteLater();
    // setWidget() deletes a widget it still holds at once, so the old content has to be taken out
    // before this call.
    m_scrollArea->setWidget(content);
    // Comes after the swap, because restoreFocus() searches the scroll area's current content.
    if (!focusKey.isEmpty())
        restoreFocus(focusKey);
}

// An unchanged control is found by its key, even in another topic that has an equal button.
// Clicking "How to turn on pasting…" leads to Troubleshooting, which has no such button, so the
// focus goes to "Run check again" there. A topic without that button hands it to the topic menu.
void HelpView::restoreFocus(const QString& focusKey) {
    QWidget* content = m_scrollArea->widget();
    for (QWidget* widget : content->findChildren<QWidget*>()) {
        // Widgets that can't take the focus are passed over, and the first match wins if two share
        // a key.
        if (widget->focusPolicy() != Qt::NoFocus && focusKeyOf(widget) == focusKey) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // A fix button that went with its problem hands the focus to the check it came from.
    if (auto* again = content->findChild<QPushButton*>(runCheckName))
        again->setFocus(Qt::OtherFocusReason);
    else
        m_topicMenu->setFocus(Qt::OtherFocusReason);
}

// The widget returned already belongs to parent, but it has no place in a layout yet; the caller
// adds it, because cell and alignment depend on the neighbours.
QWidget* HelpView::renderElement(const HelpElement& element, QWidget* parent) {
    switch (element.kind) {
    case HelpElement::Kind::section:
        return renderSection(element.title, element.body, parent);
    case HelpElement::Kind::button: {
        QPushButton* button = fixedButton(element.title, parent);
        // The action is copied into the lambda, since element refers to a list that is gone once
        // render() returns.
        connect(button, &QPushButton::clicked, this, [this, action = element.action] { perform(action); });
        return button;
    }
    case HelpElement::Kind::link:
        return InfoStyle::link(element.title, element.url, parent);
    case HelpElement::Kind::checkCard:
        return renderCheckCard(parent);
    case HelpElement::Kind::problemCard: {
        QFrame* card = InfoStyle::card(QStringLiteral("help.problem"), 9, {}, parent);
        auto* layout = new QVBoxLayout(card);
        layout->setContentsMargins(14, 14, 14, 14);
        layout->addWidget(renderSection(element.title, element.body, card));
        // Cards in one grid row share a height; the stretch keeps the shorter text at the top of
        // its card.
        layout->addStretch(1);
        return card;
    }
    case HelpElement::Kind::reportRow:
        return renderReportRow(parent);
    }
    return nullptr;
}

// Used for plain sections and inside problem cards, so both look alike. It has no margins of its
// own, and the surrounding layout sets the distance.
QWidget* HelpView::renderSection(const QString& title, const QString& body, QWidget* parent) {
    auto* section = new QWidget(parent);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    QLabel* heading = InfoStyle::text(title, section);
    // Passing the heading's own size back changes the weight alone.
    InfoStyle::setPointSize(heading, heading->font().pointSizeF(), QFont::DemiBold);
    heading->setAccessibleDescription(QStringLiteral("heading"));
    layout->addWidget(heading);
    layout->addWidget(InfoStyle::text(body, section));
    return section;
}

// The message, the colours and the buttons come from one check result, so they can't disagree
// within a card.
QWidget* HelpView::renderCheckCard(QWidget* parent) {
    const HelpCheck result = check();
    const bool fine = result.fix == HelpCheck::Fix::none;
    QColor tint = fine ? SystemColors::green() : SystemColors::orange();
    // The fill is given as a function that computes the colour when called. It captures fine by
    // value, so it doesn't depend on this method's local variables. The alpha of 0.08 leaves a
    // faint tint behind the text.
    QFrame* card = InfoStyle::card(
        QStringLiteral("help.check"), 9,
        [fine] {
            QColor fill = fine ? SystemColors::green() : SystemColors::orange();
            fill.setAlphaF(0.08f);
            return fill;
        },
        parent);
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(12);

    auto* icon = new QLabel(card);
    icon->setObjectName(QStringLiteral("help.check.icon"));
    AccessibleContainer::hide(icon);
    icon->setPixmap(SystemSymbols::image(fine ? QStringLiteral("checkmark.circle.fill")
                                              : QStringLiteral("exclamationmark.triangle.fill"),
                                         QSize(20, 20), tint, devicePixelRatioF()));
    layout->addWidget(icon, 0, Qt::AlignTop);

    QLabel* message = InfoStyle::text(result.message, card);
    message->setObjectName(QStringLiteral("help.check.result"));
    // The stretch gives the message the width that the icon and the buttons leave over.
    layout->addWidget(message, 1, Qt::AlignTop);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    // Only shortcut problems get this button. With the permission off, the card offers just the
    // new check, as there is no pane to open for it.
    if (result.fix == HelpCheck::Fix::shortcuts) {
        QPushButton* change = fixedButton(QStringLiteral("Change shortcuts…"), card);
        connect(change, &QPushButton::clicked, this, [this] { perform(HelpElement::Action::openSnippets); });
        buttons->addWidget(change, 0, Qt::AlignRight);
    }
    QPushButton* again = fixedButton(QStringLiteral("Run check again"), card);
    again->setObjectName(runCheckName);
    connect(again, &QPushButton::clicked, this, &HelpView::runCheckAgain);
    buttons->addWidget(again, 0, Qt::AlignRight);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return card;
}

QWidget* HelpView::renderReportRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(InfoStyle::secondaryText(QStringLiteral("Still stuck?"), row));
    // A rebuild while the copied state lasts must show "Report copied" again. Storing the new
    // button here makes setCopied() change the title of the row now on screen.
    m_copyButton = fixedButton(m_copied ? copiedTitle : copyTitle, row);
    m_copyButton->setObjectName(QStringLiteral("help.copyReport"));
    connect(m_copyButton, &QPushButton::clicked, this, &HelpView::copyDiagnosticReport);
    layout->addWidget(m_copyButton);
    // Left out when no support address was given or it made no valid link.
    if (m_supportURL)
        layout->addWidget(InfoStyle::link(QStringLiteral("Contact support"), *m_supportURL, row));
    layout->addStretch(1);
    return row;
}
