/*
 * Follows the login toggle from the settings pane to a real second start of the app. Clicking the
 * toggle writes an autostart entry into a temporary home, and the command read back from that
 * entry is run while another Keyquill already holds the same home and display. The second process
 * has to end with 0 and leave the first one showing its window. An observer on the test's own X
 * server sees the windows from outside, so the steps wait for what is really on the screen.
 */
#include "hotkeys/HotKeyManager.h"
#include "platform/AppUpdater.h"
#include "platform/desktop/XdgAutostartEntry.h"
#include "preferences/PreferencesModel.h"
#include "settings_window/PreferencesView.h"
#include "tests/app/DisplayObserver.h"
#include "tests/app/KeyquillProcess.h"
#include "tests/support/TestLibrary.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XvfbServer.h"
#include "tests/support/fakes/FakeAlertPresenter.h"
#include "tests/support/fakes/FakeHotKeyBackend.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The General pane's login toggle over the real autostart entry, and that entry's command run beside a
// running Keyquill on a display of the test's own.

namespace {

// The command line of the entry's Exec key, as the desktop session would run it.
QStringList execCommand(const QString& entryPath) {
    // A desktop entry has the group and key layout of an INI file, so QSettings can read it, with
    // the group name as the first part of the key. splitCommand then respects quotes, so a program
    // path with spaces stays one argument.
    const QSettings entry(entryPath, QSettings::IniFormat);
    return QProcess::splitCommand(entry.value(QStringLiteral("Desktop Entry/Exec")).toString());
}

TEST(LoginItemProcess, TheLoginToggleWritesAnEntryWhoseCommandOpensTheRunningKeyquillInsteadOfASecondOne) {
    // With -noreset the server keeps its state when the last client disconnects, which could
    // otherwise happen between two processes.
    const XvfbServer server{{"-noreset"}};
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    DisplayObserver observer(server.display());
    ASSERT_TRUE(observer.isOpen());
    QTemporaryDir home;
    // A later run: the Welcome window stays away.
    ASSERT_TRUE(QDir().mkpath(home.filePath("config/Keyquill")));
    QFile settings(home.filePath("config/Keyquill/Keyquill.conf"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[General]\nhasShownWelcome=true\n");
    // Closing writes out the buffer, so the process started later finds the complete setting.
    settings.close();

    const QString entryPath = home.filePath("config/autostart/keyquill.desktop");
    const XdgAutostartEntry entry(entryPath, QStringLiteral(KEYQUILL_BINARY));
    TestLibrary library;
    PreferencesModel preferences({}, entry.service());
    AppUpdater updater(nullptr);
    FakeHotKeyBackend backend;
    HotKeyManager hotKeys(backend, library.board, *library.store,
                          [] { return std::optional<WindowShortcut>(); });
    FakeAlertPresenter alerts;
    PreferencesView general(SettingsPane::general, preferences, updater, hotKeys, alerts);
    general.show();
    ASSERT_FALSE(general.loginToggle()->isChecked());

    general.loginToggle()->click();
    ASSERT_TRUE(QFile::exists(entryPath));
    EXPECT_TRUE(general.loginToggle()->isChecked());
    const QStringList command = execCommand(entryPath);
    ASSERT_FALSE(command.isEmpty());
    // The pane runs inside the test program, so the entry must name the Keyquill binary it was
    // given and not the running executable.
    EXPECT_EQ(command.first(), QStringLiteral(KEYQUILL_BINARY));

    const QString snippetsTitle = QStringLiteral("Snippets");
    // The window is looked up anew on each call, since closing and reopening may give it a
    // different id.
    const auto snippetsWindowShown = [&] { return observer.isViewable(observer.findWindow(snippetsTitle)); };
    KeyquillProcess running(home.path(), server.display());
    running.start();
    ASSERT_TRUE(waitUntil(snippetsWindowShown)) << running.process.readAllStandardError().toStdString();
    // With the window closed and the process still running, only the second start can bring it
    // back, so its return proves the hand-over.
    observer.askToClose(observer.findWindow(snippetsTitle));
    ASSERT_TRUE(waitUntil([&] { return !snippetsWindowShown(); }));

    // The session starts the entry at login; here Keyquill already runs.
    KeyquillProcess atLogin(home.path(), server.display());
    // The program and its arguments come from the entry and not from the test, so a badly written
    // Exec line fails here.
    atLogin.process.setProgram(command.first());
    atLogin.start(command.mid(1));
    ASSERT_TRUE(atLogin.finish());
    EXPECT_EQ(atLogin.process.exitCode(), 0) << atLogin.process.readAllStandardError().toStdString();
    EXPECT_EQ(running.process.state(), QProcess::Running);
    EXPECT_TRUE(waitUntil(snippetsWindowShown)) << "the running Keyquill opens its window";
    // One window in total: the second start neither opened its own nor made the first process open
    // another.
    EXPECT_EQ(observer.countWindows(snippetsTitle), 1);

    general.loginToggle()->click();
    EXPECT_FALSE(QFile::exists(entryPath));
    EXPECT_FALSE(general.loginToggle()->isChecked());

    // Exit status 0 after the signal shows an orderly shutdown, as a process killed by the signal
    // would not report a normal exit.
    running.sendSigterm();
    ASSERT_TRUE(running.finish());
    EXPECT_EQ(running.process.exitCode(), 0);
}

} // namespace
