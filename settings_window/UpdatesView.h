#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <utility>

class AppUpdater;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// The Updates pane: in a build without an updater, a notice that updates are off; with one, the state of the
// checks, Check Now, and the updater's own schedule (automatic checks and how often).
class UpdatesView : public QWidget {
    Q_OBJECT
public:
    // The status title ("Keyquill 1.0") and the line under it: when the last check was and how the next ones
    // come. `lastCheck` is in seconds since 2001-01-01 UTC, `interval` in seconds.
    static std::pair<QString, QString> checkStatusLine(const QString& shortVersion,
                                                       const std::optional<double>& lastCheck, bool automatic,
                                                       double interval);
    // The abbreviated date and the short time of the current locale.
    static QString checkDateText(double date);

    explicit UpdatesView(AppUpdater& updater, QWidget* parent = nullptr);

    QWidget* developmentNotice() const { return m_developmentNotice; }
    QWidget* installedForm() const { return m_installedForm; }
    QLabel* statusTitle() const { return m_statusTitle; }
    QLabel* statusDetail() const { return m_statusDetail; }
    QPushButton* checkNowButton() const { return m_checkNow; }
    QCheckBox* automaticToggle() const { return m_automatic; }
    QComboBox* intervalPicker() const { return m_interval; }

private:
    QWidget* makeDevelopmentNotice();
    QWidget* makeInstalledForm();
    void refresh();

    AppUpdater& m_updater;
    QWidget* m_developmentNotice;
    QWidget* m_installedForm;
    QLabel* m_statusTitle = nullptr;
    QLabel* m_statusDetail = nullptr;
    QPushButton* m_checkNow = nullptr;
    QCheckBox* m_automatic = nullptr;
    QComboBox* m_interval = nullptr;
};
