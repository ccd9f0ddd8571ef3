/*
 * Shows three setup steps and keeps them in line with the permission, the preferences and the
 * snippet library. Signals from all three lead to update(), which sets every changing text and
 * state in one place. Showing the view or activating its window starts the model's polling, and
 * hiding the view stops it. Skip, Continue and closing the window all mark the welcome as
 * complete, except when the window closes because the app is terminating.
 */
#include "info_windows/WelcomeView.h"

#include "controls/BrandEndorsement.h"
#include "info_windows/InfoStyle.h"
#include "info_windows/WelcomeStepCard.h"
#include "info_windows/WelcomeWindowModel.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "platform/ui/AccessibleContainer.h"
#include "platform/ui/SystemColorBinding.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/SystemSymbols.h"
#include "preferences/PreferencesModel.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "window_requests/WindowMarker.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

WelcomeView::WelcomeView(WelcomeWindowModel& model, SnippetsWindowModel& snippets,
                         PreferencesModel& preferences, WindowRegistry& windows, QWidget* parent)
    : QWidget(parent), m_model(model), m_snippets(snippets), m_preferences(preferences), m_windows(windows) {
    setObjectName(QStringLiteral("welcome"));
    InfoStyle::setPointSize(this, 10);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    auto* icon = new QLabel(this);
    icon->setFixedSize(64, 64);
    icon->setScaledContents(true);
    icon->setPixmap(QApplication::windowIcon().pixmap(QSize(64, 64)));
    AccessibleContainer::hide(icon);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* title = InfoStyle::text(QStringLiteral("Welcome to Keyquill"), this);
    InfoStyle::setPointSize(title, 15, QFont::Bold);
    title->setAlignment(Qt::AlignHCenter);
    title->setAccessibleDescription(QStringLiteral("heading"));
    layout->addWidget(title);
    QLabel* tagline =
        InfoStyle::secondaryText(QStringLiteral("Paste saved text into any app with a keystroke."), this);
    tagline->setAlignment(Qt::AlignHCenter);
    layout->addWidget(tagline);

    m_permissionStep = new WelcomeStepCard(1, QStringLiteral("Allow Keyquill to paste"), this);
    m_permissionStep->content()->addWidget(InfoStyle::secondaryText(
        QStringLiteral(
            "Keyquill pastes by sending Ctrl+V, which needs an X11 session with the XTEST extension. "
            "On Wayland, log in to an X11 session. This screen updates when permission takes effect."),
        m_permissionStep));
    auto* openSettings = new QPushButton(QStringLiteral("How to turn on pasting…"), m_permissionStep);
    openSettings->setDefault(false);
    // In a dialog, an auto-default button becomes the default while it has focus; turning that off
    // leaves the role to Continue.
    openSettings->setAutoDefault(false);
    connect(openSettings, &QPushButton::clicked, this,
            [this] { m_model.openSettings(StatusCenter::accessibilitySettingsURL()); });
    m_permissionStep->content()->addWidget(openSettings, 0, Qt::AlignLeft);
    auto* status = new QHBoxLayout;
    status->setSpacing(6);
    m_statusDot = new QLabel(m_permissionStep);
    m_statusDot->setFixedSize(7, 7);
    AccessibleContainer::hide(m_statusDot);
    status->addWidget(m_statusDot);
    m_statusText = InfoStyle::secondaryText({}, m_permissionStep);
    status->addWidget(m_statusText, 1);
    m_permissionStep->content()->addLayout(status);
    layout->addWidget(m_permissionStep);

    m_snippetStep = new WelcomeStepCard(2, QStringLiteral("Add your first snippet"), this);
    QLabel* howTo = InfoStyle::secondaryText({}, m_snippetStep);
    // Our own fixed words, so markup is safe here.
    howTo->setTextFormat(Qt::RichText);
    howTo->setText(
        QStringLiteral("Give it a name, pick a shortcut like <span style=\"font-family: monospace; "
                       "font-size: 8.5pt; font-weight: 500\">[Ctrl+Alt+S]</span>, and type the text."));
    // Gives readers the sentence without markup, brackets or plus signs, with the shortcut spelled
    // out as words.
    howTo->setAccessibleName(
        QStringLiteral("Give it a name, pick a shortcut like Control Alt S, and type the text."));
    m_snippetStep->content()->addWidget(howTo);
    m_createSnippet = new QPushButton(QStringLiteral("Create a snippet"), m_snippetStep);
    m_createSnippet->setFlat(true);
    m_createSnippet->setAutoDefault(false);
    m_createSnippet->setCursor(Qt::PointingHandCursor);
    // The disabled rule matters when the library is read-only: update() then leaves the button
    // visible but disabled.
    SystemColorBinding::bindStyleSheet(*m_createSnippet, [] {
        return QStringLiteral(
            "QPushButton { border: none; padding: 0; color: palette(link); text-align: left; }"
            "QPushButton:disabled { color: palette(mid); }");
    });
    connect(m_createSnippet, &QPushButton::clicked, this, &WelcomeView::createSnippet);
    m_snippetStep->content()->addWidget(m_createSnippet, 0, Qt::AlignLeft);
    layout->addWidget(m_snippetStep);

    auto* tryStep = new WelcomeStepCard(3, QStringLiteral("Press the shortcut anywhere"), this);
    m_tryIt = InfoStyle::secondaryText({}, tryStep);
    tryStep->content()->addWidget(m_tryIt);
    layout->addWidget(tryStep);

    auto* bottom = new QHBoxLayout;
    QLabel* findAgain = InfoStyle::text(QStringLiteral("Find it again under Help."), this);
    // Scales the alpha the system colour already has instead of replacing it, so 0.5 becomes 0.3.
    InfoStyle::setColor(findAgain, [] {
        QColor tertiary = SystemColors::secondaryLabel();
        tertiary.setAlphaF(tertiary.alphaF() * 0.6f);
        return tertiary;
    });
    InfoStyle::setPointSize(findAgain, 8.5);
    findAgain->setWordWrap(false);
    bottom->addWidget(findAgain);
    bottom->addSpacing(4);
    bottom->addStretch(1);
    auto* skip = new QPushButton(QStringLiteral("Skip for now"), this);
    skip->setShortcut(QKeySequence(Qt::Key_Escape));
    skip->setAutoDefault(false);
    // Skip and Continue run the same finish(), so both complete the welcome; they differ only in
    // wording and key.
    connect(skip, &QPushButton::clicked, this, &WelcomeView::finish);
    bottom->addWidget(skip);
    auto* continueButton = new QPushButton(QStringLiteral("Continue"), this);
    continueButton->setDefault(true);
    continueButton->setShortcut(QKeySequence(Qt::Key_Return));
    connect(continueButton, &QPushButton::clicked, this, &WelcomeView::finish);
    bottom->addWidget(continueButton);
    layout->addLayout(bottom);

    auto* endorsement = new BrandEndorsement(this);
    InfoStyle::setPointSize(endorsement, 8.5);
    layout->addWidget(endorsement, 0, Qt::AlignHCenter);

    connect(&m_model, &WelcomeWindowModel::permissionGrantedChanged, this, &WelcomeView::update);
    connect(&m_preferences, &PreferencesModel::valuesChanged, this, &WelcomeView::update);
    connect(&m_snippets.store(), &SnippetStore::snippetsChanged, this, &WelcomeView::update);
    // Needs every widget above to exist. The view isn't visible yet, so this call fills in the
    // texts without resizing a window.
    update();
    new WindowMarker(this, windows, AppWindow::welcome, [](QWidget* window) { fitWindow(window); });
}

// Permission is tested first, because without it nothing is pasted automatically and the clipboard
// preference has no bearing. With it, the preference chooses between the clipboard being put back
// and the snippet staying there.
QString WelcomeView::tryItText(bool permissionGranted, bool restoreClipboard) {
    if (!permissionGranted)
        return QStringLiteral("Click into any text field and press your shortcut. Until you allow automatic "
                              "pasting, Keyquill copies the snippet for you to paste with Ctrl+V.");
    if (restoreClipboard)
        return QStringLiteral("Click into any text field and press your shortcut. Your clipboard is put back "
                              "afterwards.");
    return QStringLiteral(
        "Click into any text field and press your shortcut. The snippet stays on your clipboard "
        "afterwards.");
}

// Hides QWidget::update(), so calling update() on this class refreshes the steps instead of only
// asking for a repaint. Exactly one of the first two steps is active: the first until permission
// is granted, the second from then on, even if snippets already exist. The third never becomes
// active.
void WelcomeView::update() {
    const bool granted = m_model.permissionGranted();
    m_permissionStep->setActive(!granted);
    m_snippetStep->setActive(granted);
    m_statusDot->setPixmap(SystemSymbols::image(QStringLiteral("circle.fill"), QSize(7, 7),
                                                granted ? SystemColors::green() : SystemColors::orange(),
                                                devicePixelRatioF()));
    m_statusText->setText(granted ? QStringLiteral("Permission on")
                                  : QStringLiteral("Waiting for permission…"));
    m_createSnippet->setVisible(granted);
    // Permission decides whether the button is shown, and the library whether it can be pressed.
    m_createSnippet->setEnabled(!m_snippets.store().isReadOnly());
    m_tryIt->setText(tryItText(granted, m_preferences.values().restoreClipboard));
    // The new texts can wrap to a different number of lines, so a visible window is fitted again.
    // The lookup may give null, which fitWindow() ignores.
    if (isVisible())
        fitWindow(m_windows.window(AppWindow::welcome));
}

void WelcomeView::createSnippet() {
    // Repeats the conditions under which the button is usable, so the method holds to them however
    // it is called.
    if (!m_model.permissionGranted() || m_snippets.store().isReadOnly())
        return;
    m_snippets.newSnippet();
    openSnippetsWindow();
}

// close() sends a Close event through eventFilter(), which calls complete() again, so that call
// has to tolerate being repeated. A view that is its own window is not closed here.
void WelcomeView::finish() {
    m_model.complete();
    if (QWidget* shown = window(); shown != this)
        shown->close();
}

void WelcomeView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QWidget* shown = window();
    // The view can sit in a different window than at its last showing. The filter moves along with
    // it, so that closing the former window no longer completes the welcome.
    if (shown != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = shown;
        shown->installEventFilter(this);
    }
    // Also called on window activation, so it can run while polling is already under way.
    m_model.startPolling();
}

void WelcomeView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_model.stopPolling();
}

// Only observes: the base class's result is returned, so the window still handles its own events.
bool WelcomeView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow) {
        if (event->type() == QEvent::WindowActivate) {
            fitWindow(m_windows.window(AppWindow::welcome));
            // The user may be coming back from changing the permission elsewhere, so polling is
            // started on activation too.
            m_model.startPolling();
        } else if (event->type() == QEvent::Close && !m_model.isTerminating) {
            // Closing the window by its title bar counts as finishing. Quitting the app doesn't,
            // so the welcome isn't marked complete by that alone.
            m_model.complete();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WelcomeView::fitWindow(QWidget* window) {
    if (!window)
        return;
    // Wrapped labels make the height depend on the width, so it is asked for at contentWidth; the
    // size hint's height may belong to another width.
    int height =
        window->hasHeightForWidth() ? window->heightForWidth(contentWidth) : window->sizeHint().height();
    // A widget with nothing to measure reports -1; the window then keeps its present height.
    if (height <= 0)
        height = window->height();
    // A fixed size is how a window stops being resizable here; the height is what the content needs.
    window->setFixedSize(contentWidth, height);
}
