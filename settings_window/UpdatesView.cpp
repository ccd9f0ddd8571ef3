/*
 * Builds both faces of the pane once, in the constructor, and afterwards only switches between
 * them. Updater state reaches the widgets in refresh(), which runs at the end of construction and
 * on AppUpdater::changed, and which gets its status texts from checkStatusLine() and
 * checkDateText(). The handlers of the controls go the other way: they call the updater and leave
 * labels and other controls alone.
 */
#include "settings_window/UpdatesView.h"

#include "controls/BrandMarker.h"
#include "controls/BuildInfo.h"
#include "controls/CaptionLabel.h"
#include "platform/AppUpdater.h"
#include "settings_window/FormSection.h"
#include "settings_window/UpdateHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace {

// Seconds from 1970 to the reference date of stored dates, 2001-01-01 UTC.
constexpr double referenceDateOffset = 978307200.0;

// The seconds are also the item data of the interval picker: refresh() finds the entry to show by
// this value, and the picker's handler sends it to the updater.
struct IntervalChoice {
    const char* title;
    double seconds;
};
// 12 × 3600 = 43200, 24 × 3600 = 86400 and 7 × 86400 = 604800. checkStatusLine() compares against
// the same numbers, so a new entry needs its own word there.
constexpr IntervalChoice intervalChoices[] = {
    {"Every 12 hours", 43200}, {"Every day", 86400}, {"Every week", 604800}};

} // namespace

// Works from its arguments and the current locale alone, with no widget involved. For "1.2", no
// last check, automatic on and 604800 it returns "Keyquill 1.2" and "Never checked. Checks
// automatically every week."
std::pair<QString, QString> UpdatesView::checkStatusLine(const QString& shortVersion,
                                                         const std::optional<double>& lastCheck,
                                                         bool automatic, double interval) {
    const QString title = QStringLiteral("Keyquill ") + shortVersion;
    QString detail = lastCheck ? QStringLiteral("Last checked ") + checkDateText(*lastCheck)
                               : QStringLiteral("Never checked");
    detail += QStringLiteral(". ");
    if (automatic) {
        // Whole numbers of this size are exact in a double, so == is reliable here. An interval
        // other than these two reads as "day", not only 86400.
        const QString word = interval == 43200    ? QStringLiteral("12 hours")
                             : interval == 604800 ? QStringLiteral("week")
                                                  : QStringLiteral("day");
        detail += QStringLiteral("Checks automatically every ") + word + QStringLiteral(".");
    } else {
        detail += QStringLiteral("Automatic checks are off.");
    }
    return {title, detail};
}

// ICU formats the date and Qt the time. A date of 0 becomes 978307200 seconds, the first moment of
// 2001 in UTC; both parts are then shown in the local time zone, so west of UTC the day is still
// 31 December 2000.
QString UpdatesView::checkDateText(double date) {
    const double since1970 = date + referenceDateOffset;
    // QLocale's name has the form "de_DE", which icu::Locale parses as language and country.
    const icu::Locale locale(QLocale().name().toUtf8().constData());
    // The caller owns the format that ICU returns, hence the unique_ptr. The pointer can be null,
    // and dateText then stays empty.
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale));
    icu::UnicodeString dateText;
    if (format)
        format->format(since1970 * 1000.0, dateText);
    // ICU takes milliseconds as a double, Qt as a whole number, so fractions of a millisecond are
    // cut off here.
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(qint64(since1970 * 1000.0));
    // Both string types hold UTF-16, so the buffer can be read as QChar without conversion. The
    // length is passed because getBuffer() does not promise a terminating null.
    return QString(reinterpret_cast<const QChar*>(dateText.getBuffer()), dateText.length()) +
           QStringLiteral(", ") + QLocale().toString(moment.time(), QLocale::ShortFormat);
}

UpdatesView::UpdatesView(AppUpdater& updater, QWidget* parent) : QWidget(parent), m_updater(updater) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 0, 22, 12);
    m_developmentNotice = makeDevelopmentNotice();
    layout->addWidget(m_developmentNotice);
    m_installedForm = makeInstalledForm();
    layout->addWidget(m_installedForm);
    layout->addStretch();
    connect(&m_updater, &AppUpdater::changed, this, &UpdatesView::refresh);
    // Must come after both make functions: it uses the widgets they create.
    refresh();
}

// The version text is set once here; refresh() changes only the visibility of this section.
QWidget* UpdatesView::makeDevelopmentNotice() {
    auto* section = new FormSection(QString(), this);
    auto* notice = new QLabel(QStringLiteral("Keyquill ") + appShortVersion() + QStringLiteral(" (") +
                                  appBuildNumber() + QStringLiteral(")."),
                              section);
    notice->setTextFormat(Qt::PlainText);
    section->addRow(notice);
    section->addCaption(QStringLiteral(
        "Updates are off in this build; Keyquill never updates itself, so install newer versions yourself."));
    return section;
}

// Creates and connects the controls but leaves their values empty; refresh() fills them in.
QWidget* UpdatesView::makeInstalledForm() {
    auto* form = new QWidget(this);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);

    auto* status = new FormSection(QString(), form);
    auto* statusRow = new QHBoxLayout;
    auto* statusTexts = new QVBoxLayout;
    statusTexts->setSpacing(6);
    m_statusTitle = new QLabel(status);
    m_statusTitle->setTextFormat(Qt::PlainText);
    statusTexts->addWidget(m_statusTitle);
    m_statusDetail = captionLabel(QString(), status);
    statusTexts->addWidget(m_statusDetail);
    // The stretch gives the texts all spare width, which keeps the button at the far end of the
    // row.
    statusRow->addLayout(statusTexts, 1);
    m_checkNow = new QPushButton(QStringLiteral("Check Now"), status);
    // The control carries its identifier, so automation reads its enabled state from the control itself.
    m_checkNow->setObjectName(QStringLiteral("updates.check"));
    connect(m_checkNow, &QPushButton::clicked, this, [this] { m_updater.checkForUpdates(); });
    statusRow->addWidget(m_checkNow);
    status->addRow(statusRow);
    layout->addWidget(status);

    auto* schedule = new FormSection(QString(), form);
    m_automatic = new QCheckBox(QStringLiteral("Check for updates automatically"), schedule);
    BrandMarker::attach(m_automatic, QStringLiteral("updates.automatic"));
    // clicked fires for the user's action but not for setChecked(), so refresh() can set the box
    // without writing the value back to the updater.
    connect(m_automatic, &QCheckBox::clicked, this, [this](bool on) {
        m_updater.setAutomaticallyChecksForUpdates(on);
        // This is the updater's refresh(), not the view's.
        m_updater.refresh();
    });
    schedule->addRow(m_automatic);
    auto* intervalRow = new QHBoxLayout;
    auto* intervalTitle = new QLabel(QStringLiteral("How often"), schedule);
    m_interval = new QComboBox(schedule);
    m_interval->setObjectName(QStringLiteral("updates.interval"));
    m_interval->setAccessibleName(intervalTitle->text());
    intervalTitle->setBuddy(m_interval);
    for (const IntervalChoice& choice : intervalChoices)
        m_interval->addItem(QString::fromUtf8(choice.title), choice.seconds);
    // activated, unlike currentIndexChanged, is not emitted by setCurrentIndex(), so showing the
    // stored interval in refresh() does not write it again.
    connect(m_interval, &QComboBox::activated, this,
            [this](int index) { m_updater.setUpdateCheckInterval(m_interval->itemData(index).toDouble()); });
    intervalRow->addWidget(intervalTitle);
    intervalRow->addStretch();
    intervalRow->addWidget(m_interval);
    schedule->addRow(intervalRow);
    schedule->addCaption(
        QStringLiteral("Keyquill looks for a new version in the background and asks before installing it."));
    layout->addWidget(schedule);

    auto* privacy = captionLabel(
        QStringLiteral("The update check sends no snippet or usage data. Updates are signed by Ostrevane and "
                       "come from ") +
            QString::fromUtf8(updateHost) + QStringLiteral("."),
        form);
    privacy->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(privacy);
    return form;
}

void UpdatesView::refresh() {
    const bool installed = m_updater.isInstalled();
    m_developmentNotice->setVisible(!installed);
    m_installedForm->setVisible(installed);
    // The form is hidden now, so its controls may keep what they last showed.
    if (!installed)
        return;
    const bool automatic = m_updater.automaticallyChecksForUpdates();
    // Without an updater object 86400 is used, which selects "Every day"; the last line of this
    // method keeps the picker disabled in that case.
    const double interval = m_updater.updater() ? m_updater.updateCheckInterval() : 86400;
    const auto [title, detail] =
        checkStatusLine(appShortVersion(), m_updater.lastUpdateCheckDate(), automatic, interval);
    m_statusTitle->setText(title);
    m_statusDetail->setText(detail);
    m_checkNow->setEnabled(m_updater.canCheckForUpdates());
    m_automatic->setChecked(automatic);
    // findData() gives -1 for an interval that is not in the table, and the picker then shows no
    // selection.
    m_interval->setCurrentIndex(m_interval->findData(interval));
    m_interval->setEnabled(automatic && m_updater.updater());
}
