#include "tests/app/KeyquillDesktopTest.h"

#include "library/SnippetJSON.h"
#include "platform/x11/X11ClipboardOwner.h"
#include "tests/app/KeyquillProcess.h"
#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <X11/X.h>

KeyquillDesktopTest::KeyquillDesktopTest() = default;
KeyquillDesktopTest::~KeyquillDesktopTest() = default;

void KeyquillDesktopTest::SetUp() {
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    qputenv("DISPLAY", server.display());
    ASSERT_TRUE(observer.isOpen());
}

void KeyquillDesktopTest::TearDown() {
    qunsetenv("DISPLAY");
}

QString KeyquillDesktopTest::dataFile(const QString& name) const {
    return home.filePath("data/Keyquill/" + name);
}

void KeyquillDesktopTest::writeLibrary(const QList<Snippet>& snippets) {
    ASSERT_TRUE(QDir().mkpath(home.filePath("data/Keyquill")));
    QFile file(dataFile("snippets.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(SnippetJSON::encodeArray(snippets, false));
}

void KeyquillDesktopTest::markWelcomeSeen() {
    ASSERT_TRUE(QDir().mkpath(home.filePath("config/Keyquill")));
    QFile settings(home.filePath("config/Keyquill/Keyquill.conf"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[General]\nhasShownWelcome=true\n");
}

unsigned long KeyquillDesktopTest::waitForFocusedWindow(const QString& title) {
    // Found anew on every look: a window that only briefly bears the title (the untitled launch card is
    // named after the program) must not hold the wait.
    unsigned long window = 0;
    if (!waitUntil([&] {
            window = observer.findWindow(title);
            return observer.isViewable(window) && giveKeyboard(window, 2000);
        }))
        return 0;
    return window;
}

bool KeyquillDesktopTest::giveKeyboard(unsigned long window, int patience) {
    // Qt focuses its new windows itself; on a display without a window manager nobody else does, for one that
    // comes up while another window of the program still holds the keyboard, or for the one under a window
    // that closes. The test plays the window manager then.
    if (!waitUntil([&] { return observer.inputFocus() == window; }, 2000))
        xdotool({"windowfocus", QString::number(window)});
    return waitUntil([&] { return observer.inputFocus() == window; }, patience);
}

QList<unsigned long> KeyquillDesktopTest::visibleWindows(const QString& title) {
    QProcess process;
    // The desktop shows a window's title followed by the program's display name, unless it ends with it.
    process.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name",
                                              "^" + QRegularExpression::escape(title) + "( — Keyquill)?$"});
    waitUntil([&] { return process.state() == QProcess::NotRunning; });
    QList<unsigned long> windows;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            windows.append(line.toULong());
    }
    return windows;
}

bool KeyquillDesktopTest::chooseInFileDialog(const QString& title, const QString& path) {
    if (waitForFocusedWindow(title) == 0)
        return false;
    // Pasted rather than typed: xdotool loses a key now and then on a busy machine, and a long path has many.
    // The owner stays until the test ends: Keyquill may ask for the text after xdotool is done.
    clipboard = std::make_unique<X11ClipboardOwner>(server.display());
    const QByteArray text = path.toUtf8();
    return clipboard->own({{Pasteboard::plainTextType, text}, {Pasteboard::utf8StringType, text}},
                          CurrentTime) &&
           xdotool({"key", "ctrl+v"}) && xdotool({"key", "Return"});
}

void KeyquillDesktopTest::quit(KeyquillProcess& keyquill) {
    keyquill.sendSigterm();
    ASSERT_TRUE(keyquill.finish());
    EXPECT_EQ(keyquill.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(keyquill.process.exitCode(), 0) << keyquill.process.readAllStandardError().toStdString();
}

QByteArray KeyquillDesktopTest::readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool KeyquillDesktopTest::xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QStringList KeyquillDesktopTest::labelsIn(const QByteArray& file) {
    QJsonValue snippets = QJsonDocument::fromJson(file).object().value("snippets");
    if (snippets.isUndefined())
        snippets = QJsonDocument::fromJson(file).array();
    QStringList labels;
    for (const QJsonValue& snippet : snippets.toArray())
        labels.append(snippet.toObject().value("label").toString());
    return labels;
}

Snippet KeyquillDesktopTest::labelled(const QString& label) {
    Snippet snippet = Snippet::makeNew();
    snippet.label = label;
    snippet.text = label.toLower();
    return snippet;
}
