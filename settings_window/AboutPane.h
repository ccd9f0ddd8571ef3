#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class AppUpdater;
class LinkButton;
class QLabel;
class QPushButton;
class WindowRequests;

// The About pane: the brand block, links to the privacy policy and to support, Check for Updates when the
// program has an updater, What's New for this version, and the maker line with the copyright year.
class AboutPane : public QWidget {
    Q_OBJECT
public:
    AboutPane(AppUpdater& updater, WindowRequests& requests, QWidget* parent = nullptr);

    // A mail to `address`; none when the address cannot make one.
    static std::optional<QUrl> supportMailURL(const QString& address);

    // Asks the window router for the What's New window.
    void showWhatsNew();

    // Opens a link of the pane in the desktop's browser or mail program.
    std::function<void(const QUrl&)> openURL;

    LinkButton* privacyPolicyLink() const { return m_privacyPolicy; }
    LinkButton* supportLink() const { return m_support; }
    QPushButton* checkForUpdatesButton() const { return m_checkForUpdates; }
    QPushButton* whatsNewButton() const { return m_whatsNew; }
    QLabel* copyrightLabel() const { return m_copyright; }

private:
    LinkButton* makeLink(const QString& title, const QUrl& url, QWidget* parent);
    void refresh();

    AppUpdater& m_updater;
    WindowRequests& m_requests;
    LinkButton* m_privacyPolicy = nullptr;
    LinkButton* m_support = nullptr;
    QPushButton* m_checkForUpdates;
    QPushButton* m_whatsNew;
    QLabel* m_copyright;
};
