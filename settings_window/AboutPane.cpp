/*
 * Builds the pane from top to bottom inside a scroll area, all in the constructor; afterwards only
 * the update button changes, through `refresh`. Clicked links all pass through the `openURL`
 * member, while What's New is posted as a window request. The updater and the request router are
 * held by reference and must outlive the pane.
 */
#include "settings_window/AboutPane.h"

#include "controls/BrandEndorsement.h"
#include "controls/BrandMarker.h"
#include "controls/BuildInfo.h"
#include "controls/CopyrightLine.h"
#include "controls/LinkButton.h"
#include "controls/MakerLinks.h"
#include "platform/AppUpdater.h"
#include "settings_window/AboutBrandBlock.h"
#include "window_requests/WindowRequests.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

AboutPane::AboutPane(AppUpdater& updater, WindowRequests& requests, QWidget* parent)
    : QWidget(parent), m_updater(updater), m_requests(requests) {
    // Only the default: the link callbacks look up this member at the moment of the click, so one
    // assigned later also serves links that already exist. It must not be left empty, as they call
    // it without a test.
    openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // The content follows the viewport's width, so the column is laid out again when the pane is
    // resized.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(22);

    column->addWidget(new AboutBrandBlock(content));

    auto* links = new QWidget(content);
    BrandMarker::attach(links, QStringLiteral("about.links"));
    auto* linksRow = new QHBoxLayout(links);
    linksRow->setContentsMargins(0, 0, 0, 0);
    linksRow->setSpacing(16);
    linksRow->addStretch();
    // Without a URL no link is made and `m_privacyPolicy` stays null, so callers of
    // `privacyPolicyLink` must expect null. The support link below follows the same rule.
    if (const std::optional<QUrl> privacyPolicy = MakerLinks::privacyPolicyURL()) {
        m_privacyPolicy = makeLink(QStringLiteral("Privacy Policy"), *privacyPolicy, links);
        linksRow->addWidget(m_privacyPolicy);
    }
    if (const std::optional<QUrl> supportMail = supportMailURL(BuildInfo::supportAddress())) {
        // The address itself is the link's title, so users can read it even without a mail
        // program.
        m_support = makeLink(BuildInfo::supportAddress(), *supportMail, links);
        linksRow->addWidget(m_support);
    }
    linksRow->addStretch();
    column->addWidget(links);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_checkForUpdates = new QPushButton(QStringLiteral("Check for Updates"), content);
    connect(m_checkForUpdates, &QPushButton::clicked, this, [this] { m_updater.checkForUpdates(); });
    buttons->addWidget(m_checkForUpdates);
    m_whatsNew = new QPushButton(QStringLiteral("What's New in ") + appShortVersion(), content);
    BrandMarker::attach(m_whatsNew, QStringLiteral("about.whatsNew"));
    connect(m_whatsNew, &QPushButton::clicked, this, &AboutPane::showWhatsNew);
    buttons->addWidget(m_whatsNew);
    buttons->addStretch();
    column->addLayout(buttons);

    auto* brandLine = new QHBoxLayout;
    brandLine->setSpacing(0);
    brandLine->addStretch();
    auto* endorsement = new BrandEndorsement(content);
    endorsement->openURL = [this](const QUrl& url) { openURL(url); };
    brandLine->addWidget(endorsement);
    m_copyright = new QLabel(copyrightLine(BuildInfo::mainBundleInfo()), content);
    m_copyright->setTextFormat(Qt::PlainText);
    m_copyright->setForegroundRole(QPalette::PlaceholderText);
    brandLine->addWidget(m_copyright);
    brandLine->addStretch();
    column->addLayout(brandLine);
    column->addStretch();

    // The signal covers later changes only; the direct call sets the button's first state, and
    // must come after the button is made.
    connect(&m_updater, &AppUpdater::changed, this, &AboutPane::refresh);
    refresh();
}

// Calls the pane's `openURL` through `this` instead of copying it, which is what lets a later
// replacement take effect.
LinkButton* AboutPane::makeLink(const QString& title, const QUrl& url, QWidget* parent) {
    auto* link = new LinkButton(title, url, parent);
    link->openURL = [this](const QUrl& opened) { openURL(opened); };
    return link;
}

// The "@" test is needed because "mailto:help" is a valid URL although "help" is no mail address.
// An empty address fails the same test. Strict mode refuses malformed text where the tolerant mode
// would try to repair it.
std::optional<QUrl> AboutPane::supportMailURL(const QString& address) {
    const QUrl url(QStringLiteral("mailto:") + address, QUrl::StrictMode);
    if (!address.contains(QLatin1Char('@')) || !url.isValid())
        return std::nullopt;
    return url;
}

void AboutPane::showWhatsNew() {
    m_requests.post(AppWindow(AppWindow::whatsNew));
}

// Without an installed updater the button disappears, and the stretches on both sides keep What's
// New centred. With one, the button stays visible and is merely greyed out while no check can
// start.
void AboutPane::refresh() {
    m_checkForUpdates->setVisible(m_updater.isInstalled());
    m_checkForUpdates->setEnabled(m_updater.canCheckForUpdates());
}
