/*
 * Renders the settings window once for each pairing of theme and listed pane, and saves each
 * picture as a PNG whose path is printed. The rig's preferences are filled once at the start, and
 * the loop then builds a new window for each picture from that shared state. The updater is
 * installed only after the loop, so the last picture shows an Updates pane that the earlier ones
 * cannot.
 */
#include "platform/ui/ApplicationIcon.h"
#include "settings_window/OneWindowView.h"
#include "tests/settings_window/SettingsRig.h"
#include "tests/support/PrivateDesktop.h"
#include "tests/support/ScreenshotThemes.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <cstdio>
#include <gtest/gtest.h>

// Pictures of the settings window's panes on a private X server, light and dark, kept beside the program (or
// in $KEYQUILL_SHOT_FOLDER) for review.

namespace {

// Takes its library, preferences and fakes from the rig, so no picture depends on the settings of
// the person running it.
class SettingsScreenshots : public testing::Test, protected SettingsRig {};

TEST_F(SettingsScreenshots, EveryPaneLightAndDark) {
    const QString folder = qEnvironmentVariableIsSet("KEYQUILL_SHOT_FOLDER")
                               ? qEnvironmentVariable("KEYQUILL_SHOT_FOLDER")
                               : QCoreApplication::applicationDirPath();
    // Fixes how dates and numbers are written, so the pictures do not vary with the machine's
    // language.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication::setWindowIcon(ApplicationIcon::icon());
    const std::vector<ScreenshotTheme> themes = screenshotThemes();
    PreferenceValues values = preferences.values();
    // The same key code and masks as Ctrl+Alt+G in the preferences tests; 4096 | 2048 is 6144.
    values.windowShortcut = WindowShortcut{5, 4096 | 2048};
    preferences.setValues(values);
    // Set directly, so the error can be pictured without a refused registration.
    preferences.setShortcutError(QStringLiteral("Ctrl+Alt+K is already used by another application."));
    const std::pair<const char*, SettingsPane::Kind> panes[] = {{"general", SettingsPane::general},
                                                                {"pasting", SettingsPane::pasting},
                                                                {"shortcuts", SettingsPane::shortcuts},
                                                                {"updates", SettingsPane::updates},
                                                                {"about", SettingsPane::about}};
    for (const ScreenshotTheme& theme : themes) {
        theme.apply();
        for (const auto& [name, pane] : panes) {
            // The pane and the theme are both set before the window is built, so it starts with
            // them.
            model.setSelectedPane(pane);
            OneWindowView view({model, *store, preferences, updater, requests, hotKeys, windows, alerts});
            view.resize(1000, 700);
            view.show();
            ASSERT_TRUE(waitUntil([&view] { return view.isVisible(); }));
            // Lets pending layout and paint events run before the picture is taken.
            QCoreApplication::processEvents();
            const QImage image = view.grab().toImage();
            const QString path = QDir(folder).filePath(
                QStringLiteral("settings-%1-%2.png").arg(QString::fromUtf8(name), theme.name));
            ASSERT_TRUE(image.save(path)) << path.toStdString();
            std::printf("settings pane: %s\n", qPrintable(path));
        }
    }
    // The Updates pane of a build with an updater, checked once a while ago.
    installUpdater().setLastCheck(794336700);
    // The last check was set on the fake itself, so the updater has to read it again.
    updater.refresh();
    // The loop leaves the last theme applied; this goes back to the first, whose name the file
    // carries.
    themes.front().apply();
    model.setSelectedPane(SettingsPane::updates);
    OneWindowView view({model, *store, preferences, updater, requests, hotKeys, windows, alerts});
    view.resize(1000, 700);
    view.show();
    QCoreApplication::processEvents();
    const QString path =
        QDir(folder).filePath(QStringLiteral("settings-updates-installed-%1.png").arg(themes.front().name));
    ASSERT_TRUE(view.grab().toImage().save(path));
    std::printf("settings pane: %s\n", qPrintable(path));
}

} // namespace

// The private X server and session bus surround the whole test run, so no window opens on the
// user's desktop.
int main(int argc, char** argv) {
    return PrivateDesktop("settings_screenshots").withXServer().withSessionBus().runTests(argc, argv);
}
