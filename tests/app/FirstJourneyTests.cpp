#include "tests/app/KeyquillProcess.h"
#include "tests/support/PasteTargetWindow.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowManagerProcess.h"
#include "tests/support/XvfbServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

// A new user's first steps with the built program, on a display of the test's own with a real window manager:
// everything goes through the keyboard, as xdotool types it, and is checked in the files the user's library
// is kept in and in another program that receives the paste.

namespace {

// Without it the server resets whenever its last client leaves, refusing connections meanwhile.
const QStringList keepRunning{"-noreset"};
const QString name = QStringLiteral("Greeting");
const QString firstText = QStringLiteral("Hello from Keyquill");
const QString secondText = firstText + QStringLiteral(", again");
// Keyquill stores shortcuts with the key codes and modifier flags of its file format: G with Control-Option.
constexpr int keyCodeG = 5;
constexpr int controlOption = 4096 | 2048;

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// xdotool on the test display, while the event loop runs; its output, or nothing when it failed.
std::optional<QByteArray> xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }) ||
        process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

bool press(const QStringList& keys) {
    return xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20")} + keys)
        .has_value();
}

bool type(const QString& text) {
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text})
        .has_value();
}

// The title of the window that has the keyboard, without the display name the desktop adds; empty when none.
QString focusedTitle() {
    QString shown =
        QString::fromUtf8(xdotool({QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")})
                              .value_or(QByteArray()))
            .trimmed();
    shown.remove(QRegularExpression(QStringLiteral("(?<=.) — Keyquill$")));
    return shown;
}

// The title of the window the window manager holds active (the one its keys, such as Alt+F4, act on),
// without the display name; empty when none.
QString activeTitle() {
    QString shown =
        QString::fromUtf8(xdotool({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")})
                              .value_or(QByteArray()))
            .trimmed();
    shown.remove(QRegularExpression(QStringLiteral("(?<=.) — Keyquill$")));
    return shown;
}

// Whether a window with this title is mapped (the desktop adds the program's display name to titles that
// do not end with it).
bool isShown(const QString& title) {
    const std::optional<QByteArray> found =
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                 QLatin1Char('^') + title + QStringLiteral("( — Keyquill)?$")});
    return found && !found->trimmed().isEmpty();
}

// The mapped windows of a process, framed or not.
int visibleWindows(qint64 pid) {
    const std::optional<QByteArray> found =
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                 QString::number(pid)});
    return found ? int(found->trimmed().split('\n').size()) : 0;
}

class FirstJourneyTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
        qputenv("DISPLAY", server.display());
        windowManager.emplace(server.display());
        ASSERT_TRUE(windowManager->isReady()) << windowManager->errorOutput().toStdString();
    }
    void TearDown() override { qunsetenv("DISPLAY"); }

    QString dataFile(const QString& file) const { return home.filePath("data/Keyquill/" + file); }
    QJsonArray snippets() const {
        return QJsonDocument::fromJson(readFile(dataFile("snippets.json"))).array();
    }
    QJsonObject drafts() const {
        return QJsonDocument::fromJson(readFile(dataFile("drafts.json")))
            .object()
            .value("snippets")
            .toObject();
    }
    // The saved texts of the snippet's history, oldest first.
    QStringList versionTexts(const QString& id) const {
        const QJsonObject history = QJsonDocument::fromJson(readFile(dataFile("versions.json")))
                                        .object()
                                        .value("snippets")
                                        .toObject()
                                        .value(id)
                                        .toObject();
        QStringList texts;
        for (const QJsonValue& version : history.value("versions").toArray())
            texts.append(version.toObject().value("text").toString());
        return texts;
    }
    QJsonObject onlySnippet() const {
        const QJsonArray all = snippets();
        return all.size() == 1 ? all.at(0).toObject() : QJsonObject();
    }
    QString stateOnDisk() const {
        return QString::fromUtf8(readFile(dataFile("snippets.json")) + "\n" +
                                 readFile(dataFile("drafts.json")) + "\n" +
                                 readFile(dataFile("versions.json")));
    }
    bool windowHasKeyboard(const QString& title) {
        return waitUntil([&] { return focusedTitle() == title; });
    }

    XvfbServer server{keepRunning};
    std::optional<WindowManagerProcess> windowManager;
    QTemporaryDir home;
};

} // namespace

TEST_F(FirstJourneyTest, ANewUserWritesASnippetPastesItWithItsShortcutAndWorksWithItsVersions) {
    KeyquillProcess keyquill(home.path(), server.display());
    keyquill.start();
    // A first launch welcomes the user in front of the Snippets window, which comes a second later; closing
    // Welcome hands the keyboard on.
    // The keyboard and the window manager agree on Welcome: Alt+F4 goes to the window the manager holds
    // active.
    ASSERT_TRUE(waitUntil([&] {
        return isShown(QStringLiteral("Snippets")) &&
               focusedTitle() == QStringLiteral("Welcome to Keyquill") &&
               activeTitle() == QStringLiteral("Welcome to Keyquill");
    })) << focusedTitle().toStdString()
        << " / active: " << activeTitle().toStdString()
        << keyquill.process.readAllStandardError().toStdString();
    ASSERT_TRUE(press({"alt+F4"}));
    ASSERT_TRUE(waitUntil([&] {
        return focusedTitle() == QStringLiteral("Snippets") && activeTitle() == QStringLiteral("Snippets");
    })) << focusedTitle().toStdString()
        << " / active: " << activeTitle().toStdString();
    EXPECT_TRUE(snippets().isEmpty());

    // Ctrl+N: a new snippet, selected, with the keyboard in its name.
    ASSERT_TRUE(press({"ctrl+n"}));
    ASSERT_TRUE(waitUntil([&] { return snippets().size() == 1; }))
        << stateOnDisk().toStdString() << keyquill.process.readAllStandardError().toStdString();
    const QString id = onlySnippet().value("id").toString();
    ASSERT_TRUE(type(name));
    ASSERT_TRUE(waitUntil([&] { return onlySnippet().value("label").toString() == name; }))
        << stateOnDisk().toStdString();
    ASSERT_TRUE(windowHasKeyboard(name));

    // Past the keycaps and "Change…" into the text. Typing makes a draft; the saved text stays empty until
    // Save Version.
    ASSERT_TRUE(press({"Tab", "Tab", "Tab"}));
    ASSERT_TRUE(type(firstText));
    ASSERT_TRUE(waitUntil([&] { return drafts().value(id).toString() == firstText; }))
        << stateOnDisk().toStdString();
    EXPECT_EQ(onlySnippet().value("text").toString(), QString());

    // The shortcut row's "Change…" button starts recording; the combination applies at once.
    ASSERT_TRUE(press({"shift+Tab", "space"}));
    ASSERT_TRUE(press({"ctrl+alt+g"}));
    ASSERT_TRUE(waitUntil([&] {
        const QJsonObject snippet = onlySnippet();
        return snippet.value("keyCode").toInt(-1) == keyCodeG &&
               snippet.value("modifiers").toInt() == controlOption;
    })) << stateOnDisk().toStdString();

    // From "Change…", back past the keycaps to the name field.
    ASSERT_TRUE(press({"shift+Tab", "shift+Tab"}));

    // Save Version: the text is saved and its draft gone. The history keeps the text before the first save
    // (the empty one, as Version 1) and the saved text as Version 2.
    ASSERT_TRUE(press({"ctrl+s"}));
    ASSERT_TRUE(waitUntil([&] {
        return onlySnippet().value("text").toString() == firstText && !drafts().contains(id) &&
               versionTexts(id) == QStringList{QString(), firstText};
    })) << stateOnDisk().toStdString();

    // Closed with nothing unsaved: no alert comes, and no window of Keyquill's stays.
    ASSERT_TRUE(press({"alt+F4"}));
    EXPECT_TRUE(waitUntil([&] { return visibleWindows(keyquill.process.processId()) == 0; }))
        << focusedTitle().toStdString();

    // In another program, the shortcut pastes the text.
    PasteTargetWindow target(server.display());
    ASSERT_TRUE(target.isOpen());
    ASSERT_TRUE(press({"ctrl+alt+g"}));
    EXPECT_TRUE(waitUntil([&] { return target.pastedText() == firstText.toUtf8(); }))
        << target.pastedText().value_or("(nothing)").toStdString()
        << keyquill.process.readAllStandardError().toStdString();

    // Launching Keyquill again brings the window back, with the keyboard in the name field where it was.
    KeyquillProcess second(home.path(), server.display());
    second.start();
    ASSERT_TRUE(second.finish());
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_EQ(second.process.readAllStandardError().toStdString(), "") << "the second launch printed this";
    ASSERT_TRUE(windowHasKeyboard(name)) << focusedTitle().toStdString();

    // Past the keycaps and "Change…" into the text, at its end: an edit is a draft until Save Version.
    ASSERT_TRUE(press({"Tab", "Tab", "Tab", "ctrl+End"}));
    ASSERT_TRUE(type(QStringLiteral(", again")));
    ASSERT_TRUE(waitUntil([&] { return drafts().value(id).toString() == secondText; }))
        << stateOnDisk().toStdString();
    EXPECT_EQ(onlySnippet().value("text").toString(), firstText);
    ASSERT_TRUE(press({"ctrl+s"}));
    const QStringList history{QString(), firstText, secondText};
    ASSERT_TRUE(waitUntil([&] {
        return onlySnippet().value("text").toString() == secondText && !drafts().contains(id) &&
               versionTexts(id) == history;
    })) << stateOnDisk().toStdString();

    // From the text back through the name, the maker link under the editor, the list and the toolbar to
    // History, which shows the versions.
    for (int step = 0; step < 11; ++step)
        ASSERT_TRUE(press({"shift+Tab"}));
    ASSERT_TRUE(press({"space"}));
    // Back past Help, Statistics, Import and Export and the view picker, then round to the version rows,
    // which were made last: Version 1's trash button, Version 1, Version 2's trash button, Version 2. Space
    // compares.
    for (int step = 0; step < 8; ++step)
        ASSERT_TRUE(press({"shift+Tab"}));
    ASSERT_TRUE(press({"space"}));
    // The comparison has the keyboard: past "Back to Editing" to "Restore Version 2".
    ASSERT_TRUE(press({"Tab", "Tab", "space"}));
    ASSERT_TRUE(waitUntil([&] {
        return onlySnippet().value("text").toString() == firstText && !drafts().contains(id);
    })) << stateOnDisk().toStdString();
    EXPECT_EQ(versionTexts(id), history);

    // The restore put the keyboard in the text; Ctrl+Z undoes it.
    ASSERT_TRUE(press({"ctrl+z"}));
    ASSERT_TRUE(waitUntil([&] {
        return onlySnippet().value("text").toString() == secondText && !drafts().contains(id);
    })) << stateOnDisk().toStdString();
    EXPECT_EQ(versionTexts(id), history);

    keyquill.sendSigterm();
    ASSERT_TRUE(keyquill.finish());
    EXPECT_EQ(keyquill.process.exitCode(), 0);
    // The program writes no log: whatever reached its error output is a Qt warning (or a sanitizer's report).
    EXPECT_EQ(keyquill.process.readAllStandardError().toStdString(), "") << "Keyquill printed this";
}
