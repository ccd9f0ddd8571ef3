/*
 * Launches Keyquill over and over in one home directory, feeds it random steps and checks what it
 * leaves behind, until a time budget runs out or a check fails. In a round, act performs one step
 * at a time, answers looks for a hang after every fifth one, and a signal ends the program if it
 * has not quit by itself. expectCleanEnd must come before expectFilesDecode, so that the files are
 * read once their writer is gone. The random choices draw on m_random, and note records the steps
 * in m_trail, which the failure messages print with the seed.
 */
#include "import_export/SnippetIO.h"
#include "library/SnippetJSON.h"
#include "platform/desktop/SingleInstance.h"
#include "tests/app/AccessibilityBusService.h"
#include "tests/app/AccessibilityTreeReader.h"
#include "tests/app/KeyquillDesktopTest.h"
#include "tests/app/KeyquillProcess.h"
#include "tests/support/WaitUntil.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <random>

// A person who tries everything, at random: clicks, keys, typed text and accessible actions inside Keyquill's
// own windows, windows closed and asked for again, quits, kills and relaunches, on the test's own display and
// in a home of its own. Every step comes from the seed, so a failing run can be replayed. The default is a
// short run with a fixed seed; KEYQUILL_RANDOM_SEED and KEYQUILL_RANDOM_SECONDS ask for another or longer
// one.

namespace {

constexpr unsigned defaultSeed = 27;
constexpr int defaultSeconds = 90;
// A program under the sanitizers on a busy machine can be slow; one that does not answer in this long hangs.
constexpr int answerMilliseconds = 30000;

// act looks for these titles before it chooses any other step, and passes them on when it asks for
// action targets.
const QStringList fileDialogTitles{SnippetIO::importDialogTitle, SnippetIO::exportDialogTitle};

// These are xdotool key names, each equally likely; Prior and Next are Page Up and Page Down.
// ctrl+alt+g is the shortcut that SetUp stores for the Signature snippet, so a random key press
// can trigger it.
const QStringList keys{"Tab",
                       "shift+Tab",
                       "Return",
                       "Escape",
                       "space",
                       "Up",
                       "Down",
                       "Left",
                       "Right",
                       "Home",
                       "End",
                       "Prior",
                       "Next",
                       "BackSpace",
                       "Delete",
                       "a",
                       "k",
                       "q",
                       "z",
                       "1",
                       "ctrl+z",
                       "ctrl+shift+z",
                       "ctrl+s",
                       "ctrl+f",
                       "ctrl+a",
                       "ctrl+c",
                       "ctrl+v",
                       "ctrl+x",
                       "ctrl+n",
                       "ctrl+comma",
                       "ctrl+w",
                       "ctrl+q",
                       "alt+f",
                       "alt+e",
                       "alt+v",
                       "alt+h",
                       "F1",
                       "F2",
                       "shift+F10",
                       "Menu",
                       "ctrl+alt+g",
                       "ctrl+alt+k",
                       "ctrl+shift+space"};

// The texts include awkward input: blanks alone, a line break, a tab, accented letters, something
// that looks like JSON, and 1e400, which is too large for a double.
const QStringList texts{
    "hello", "Dear team,\nthanks", "  ",        "é à ü ß",
    "1e400", "{\"x\":1}",          "tab\there", "long line of text that keeps going and going"};

// An unset variable, or one that does not parse as an int, gives the fallback instead of an error.
int environmentNumber(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// Address and leak reports carry the word "Sanitizer" in their tool's name, while the undefined
// behaviour checker prints "runtime error:" lines, so both are looked for.
bool hasSanitizerReport(const QByteArray& standardError) {
    return standardError.contains("Sanitizer") || standardError.contains("runtime error:");
}

} // namespace

class RandomInputTest : public KeyquillDesktopTest {
protected:
    void SetUp() override {
        KeyquillDesktopTest::SetUp();
        // Links open nothing: the program's own "xdg-open" is the test's, which does nothing.
        ASSERT_TRUE(QDir().mkpath(home.filePath("bin")));
        QFile opener(home.filePath("bin/xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nexit 0\n");
        opener.close();
        // Without the execute permission a search of PATH would pass over the script and go on to
        // the desktop's real xdg-open.
        ASSERT_TRUE(
            opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        ASSERT_TRUE(QDir().mkpath(home.filePath("exports")));
        Snippet signed_ = labelled(QStringLiteral("Signature"));
        // The key code and the modifiers (0x1000 for Control, 0x800 for Option) are in the stored
        // form; together they are Ctrl+Alt+G here.
        signed_.keyCode = 5; // G
        signed_.modifiers = 0x1000 | 0x800;
        writeLibrary({signed_, labelled(QStringLiteral("Address")), labelled(QStringLiteral("Greeting"))});
        QFile importFile(home.filePath("import.json"));
        ASSERT_TRUE(importFile.open(QIODevice::WriteOnly));
        importFile.write(SnippetJSON::encodeArray({labelled(QStringLiteral("Imported"))}, false));
    }

    // The process is handed back configured but not started. The first launch and the later ones
    // in act both come from here, so they share the home, the display and the stub opener.
    std::unique_ptr<KeyquillProcess> makeProcess() const {
        auto keyquill = std::make_unique<KeyquillProcess>(home.path(), server.display());
        QProcessEnvironment environment = keyquill->process.processEnvironment();
        // Whatever a dialog or a link reaches stays in the test's home.
        environment.insert("HOME", home.path());
        // The test's bin directory goes first because PATH is searched from left to right. The
        // environment is a copy, so it takes effect only when it is set on the process again
        // before the start.
        environment.insert("PATH", home.filePath("bin") + ':' + environment.value("PATH"));
        keyquill->process.setProcessEnvironment(environment);
        keyquill->process.setWorkingDirectory(home.path());
        return keyquill;
    }

    // Keeps the latest 40 steps: the 41st pushes out the first. Steps are noted before they are
    // carried out, so the last entry is the one under way when a check fails.
    void note(const QString& step) {
        m_trail.append(step);
        if (m_trail.size() > 40)
            m_trail.removeFirst();
    }

    // The steps are filled in last, so a percent sign inside one of them is not taken for a
    // placeholder.
    std::string trail() const {
        return QStringLiteral("seed %1, the last steps:\n  %2")
            .arg(m_seed)
            .arg(m_trail.join(QStringLiteral("\n  ")))
            .toStdString();
    }

    // The mapped windows of the program, menus and dialogs included.
    QList<unsigned long> windowsOf(const KeyquillProcess& keyquill) {
        return observer.viewableWindowsOf(keyquill.process.processId());
    }

    // The list must not be empty, since the range would then run from 0 to -1, which the
    // distribution does not allow. The result refers into the list, so the list has to outlive it.
    template <typename T> const T& pick(const QList<T>& list) {
        return list.at(std::uniform_int_distribution<qsizetype>(0, list.size() - 1)(m_random));
    }
    // Both ends are included, and low must not exceed high. The standard does not fix how a
    // distribution maps the generator's output, so a seed replays the same draws only with the
    // same standard library.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    // A file dialog gets a name in the test's home or is cancelled; nothing else touches it, so no click
    // reaches files outside the home.
    void answerFileDialog(const QString& title) {
        // Half of the dialogs get a file name and half are cancelled. The counter gives every
        // export a new name across launches, so earlier exports stay in place for
        // expectFilesDecode.
        if (between(0, 1) == 0) {
            const QString path =
                title == SnippetIO::importDialogTitle
                    ? home.filePath("import.json")
                    : home.filePath(QStringLiteral("exports/export-%1.json").arg(++m_exports));
            note("file dialog: " + path);
            chooseInFileDialog(title, path);
        } else {
            note("file dialog: Escape");
            // Escape goes to whatever has the keyboard, so it is sent only once the dialog is
            // known to have it.
            if (waitForFocusedWindow(title) != 0)
                xdotool({"key", "Escape"});
        }
    }

    void act(KeyquillProcess& keyquill, const AccessibilityTreeReader& reader) {
        for (const QString& title : fileDialogTitles) {
            if (!visibleWindows(title).isEmpty()) {
                answerFileDialog(title);
                return;
            }
        }
        const QList<unsigned long> windows = windowsOf(keyquill);
        // One draw from 0 to 99 sets the odds: 3% a later launch, 42% a click, 5% the wheel, 25% a
        // key, 8% typed text, 11% an accessible action and 6% closing a window. With no window
        // left the step becomes a later launch whatever was drawn, as that asks for a window
        // again.
        const int kind = between(0, 99);
        if (windows.isEmpty() || kind < 3) {
            note("a later launch asks for the window");
            std::unique_ptr<KeyquillProcess> later = makeProcess();
            later->start();
            if (!later->finish()) {
                // Only when the running one ended meanwhile (a Quit just before) does the later one stay, as
                // the running one itself.
                EXPECT_NE(keyquill.process.state(), QProcess::Running) << trail();
                later->sendSigterm();
                EXPECT_TRUE(later->finish()) << trail();
            }
            EXPECT_FALSE(hasSanitizerReport(later->process.readAllStandardError())) << trail();
            return;
        }
        const unsigned long window = pick(windows);
        if (kind < 45) {
            const QSize size = observer.size(window);
            // Coordinates count from 0, so a window 400 wide gives 0 to 399. The lower bound of 0
            // keeps the range valid for a window whose size reads as zero.
            const QString x = QString::number(between(0, std::max(0, size.width() - 1)));
            const QString y = QString::number(between(0, std::max(0, size.height() - 1)));
            // Eight clicks in ten use the left button and the rest the right one, which is button
            // 3 in X11. One in ten is a double click.
            const int button = between(0, 9) < 8 ? 1 : 3;
            const QString repeat = between(0, 9) == 0 ? QStringLiteral("2") : QStringLiteral("1");
            note(QStringLiteral("click %1 x%2 at %3,%4 in %5").arg(button).arg(repeat, x, y).arg(window));
            xdotool({"mousemove", "--window", QString::number(window), x, y, "click", "--repeat", repeat,
                     QString::number(button)});
        } else if (kind < 50) {
            // X11 delivers wheel turns as presses of button 4 (up) and button 5 (down).
            const QString button = between(0, 1) == 0 ? QStringLiteral("4") : QStringLiteral("5");
            note("wheel " + button + " in " + QString::number(window));
            xdotool({"mousemove", "--window", QString::number(window), "20", "40", "click", button});
        } else if (kind < 75) {
            const QString key = pick(keys);
            note("key " + key);
            // No window is named, so the key goes to the one that has the keyboard, which need not
            // be the window picked above. The same holds for typed text.
            xdotool({"key", key});
        } else if (kind < 83) {
            const QString text = pick(texts);
            note("type " + text);
            xdotool({"type", "--delay", "2", text});
        } else if (kind < 94) {
            const QList<AccessibilityTreeReader::ActionTarget> targets =
                reader.actionTargets(fileDialogTitles);
            // With nothing to act on, the step passes without a note; pick could not take an empty
            // list.
            if (targets.isEmpty())
                return;
            const AccessibilityTreeReader::ActionTarget& target = pick(targets);
            const int action = between(0, target.actionCount - 1);
            note(QStringLiteral("accessible action %1 of %2").arg(action).arg(target.path));
            reader.startAction(target, action);
        } else {
            note("close window " + QString::number(window));
            observer.askToClose(window);
        }
    }

    // The running program answers its status request; one that quit meanwhile has ended.
    bool answers(KeyquillProcess& keyquill) {
        // A program that has ended passes here, because expectCleanEnd judges how it ended. When
        // no report comes within the time limit, finish tells a program that was just quitting
        // from one that hangs.
        if (keyquill.process.state() != QProcess::Running)
            return true;
        if (SingleInstance::runningStatusReport(QDBusConnection::sessionBus(), answerMilliseconds))
            return true;
        return keyquill.finish();
    }

    // A failed assertion leaves this function but not the test, whose loop then stops at its
    // HasFailure check. Standard error is read after the end so that reports printed on exit, such
    // as leaks, are included.
    void expectCleanEnd(KeyquillProcess& keyquill, bool killed) {
        ASSERT_TRUE(keyquill.finish()) << trail();
        const QByteArray standardError = keyquill.process.readAllStandardError();
        EXPECT_FALSE(hasSanitizerReport(standardError)) << standardError.toStdString() << trail();
        // SIGKILL can't give a normal exit or a code of 0, so a killed program is judged by its
        // sanitizer output alone.
        if (killed)
            return;
        EXPECT_EQ(keyquill.process.exitStatus(), QProcess::NormalExit) << trail();
        EXPECT_EQ(keyquill.process.exitCode(), 0) << standardError.toStdString() << trail();
    }

    // Every data file and export still decodes, and nothing was ever put aside as damaged.
    void expectFilesDecode() {
        // A directory that does not exist lists no files and passes. This also runs after a
        // SIGKILL, so a file left half written counts as a failure.
        const QDir data(home.filePath("data/Keyquill"));
        for (const QString& name : data.entryList(QDir::Files | QDir::Hidden)) {
            EXPECT_FALSE(name.contains(QStringLiteral(".corrupt-"))) << name.toStdString() << trail();
            const QByteArray bytes = readFile(data.filePath(name));
            if (name == QStringLiteral("snippets.json")) {
                QString error;
                EXPECT_TRUE(SnippetJSON::decodeArray(bytes, &error)) << error.toStdString() << trail();
            } else if (name.endsWith(QStringLiteral(".json"))) {
                EXPECT_TRUE(QJsonDocument::fromJson(bytes).isObject()) << name.toStdString() << trail();
            }
        }
        const QDir exports(home.filePath("exports"));
        for (const QString& name : exports.entryList(QDir::Files)) {
            // Bytes that do not parse give an empty object, in which "snippets" is missing and so
            // not an array; one check covers broken JSON and a wrong layout.
            const QJsonObject exported = QJsonDocument::fromJson(readFile(exports.filePath(name))).object();
            EXPECT_TRUE(exported.value("snippets").isArray()) << name.toStdString() << trail();
        }
    }

    unsigned m_seed = static_cast<unsigned>(environmentNumber("KEYQUILL_RANDOM_SEED", defaultSeed));
    // Members are initialised in the order they are declared, so m_seed has to stay above the
    // generator that it seeds.
    std::mt19937 m_random{m_seed};
    QStringList m_trail;
    int m_exports = 0;
};

TEST_F(RandomInputTest, NothingCrashesHangsLeaksOrDamagesAFile) {
    const AccessibilityBusService accessibilityBus(QDBusConnection::sessionBus());
    ASSERT_TRUE(accessibilityBus.isRegistered());
    const QDeadlineTimer budget(environmentNumber("KEYQUILL_RANDOM_SECONDS", defaultSeconds) * 1000);
    int launches = 0;
    // EXPECT failures do not stop a test by themselves, so both loops ask for them. The budget is
    // looked at between steps, so a run can last somewhat longer than it.
    while (!budget.hasExpired() && !testing::Test::HasFailure()) {
        // The home is not reset between rounds: each launch starts from the files that the one
        // before left, even after a kill.
        std::unique_ptr<KeyquillProcess> keyquill = makeProcess();
        note(QStringLiteral("launch %1").arg(++launches));
        keyquill->start();
        // Running once it shows a window and holds its name on the bus: a later launch before that would
        // rightly become the running one itself.
        ASSERT_TRUE(waitUntil([&] {
            return !windowsOf(*keyquill).isEmpty() &&
                   SingleInstance::isRunning(QDBusConnection::sessionBus());
        })) << keyquill->process.readAllStandardError().toStdString()
            << trail();
        const AccessibilityTreeReader reader(QDBusConnection::sessionBus(), keyquill->process.processId());
        const int steps = between(20, 120);
        for (int step = 0; step < steps && !budget.hasExpired() && !testing::Test::HasFailure() &&
                           keyquill->process.state() == QProcess::Running;
             ++step) {
            act(*keyquill, reader);
            // Steps count from 0, so the check follows steps 4, 9, 14 and so on.
            if (step % 5 == 4) {
                ASSERT_TRUE(answers(*keyquill)) << "Keyquill stopped answering; " << trail();
            }
        }
        // A program still running is killed in one round out of four and otherwise asked to end
        // with SIGTERM. One that quit by itself gets no signal and counts as not killed, so it
        // must have exited with code 0.
        const bool killed = keyquill->process.state() == QProcess::Running && between(0, 3) == 0;
        if (keyquill->process.state() == QProcess::Running) {
            note(killed ? "SIGKILL" : "SIGTERM");
            keyquill->sendSignal(killed ? SIGKILL : SIGTERM);
        }
        expectCleanEnd(*keyquill, killed);
        expectFilesDecode();
    }
    std::printf("random input: seed %u, %d launches\n", m_seed, launches);
}
