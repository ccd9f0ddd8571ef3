#include "library/SnippetJSON.h"
#include "platform/desktop/SingleInstance.h"
#include "tests/app/AccessibilityBusService.h"
#include "tests/app/AccessibilityTreeReader.h"
#include "tests/app/KeyquillDesktopTest.h"
#include "tests/app/KeyquillProcess.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/WaitUntil.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <sys/stat.h>

// Import and export through the Snippets window's own menu bar, driven by the keyboard as a person would: the
// built program on the test's display, its real file dialogs, and the files it leaves behind.

namespace {

const QString importDialogTitle = QStringLiteral("Choose a Keyquill export file to add its snippets");
const QString exportDialogTitle =
    QStringLiteral("Export all snippets for backup or transfer to another computer");
const QString previewTitle = QStringLiteral("Import Snippets");
const QString testData = QStringLiteral(KEYQUILL_TEST_DATA);

// File ▸ New Snippet, Import Snippets…, Export Snippets…: the menu opens with its first item active.
const QStringList importFromFileMenu{"alt+f", "Down", "Return"};
const QStringList exportFromFileMenu{"alt+f", "Down", "Down", "Return"};
// Edit ▸ Undo, the menu's first item.
const QStringList undoFromEditMenu{"alt+e", "Return"};

} // namespace

class ImportExportProcessTest : public KeyquillDesktopTest {
protected:
    // Starts Keyquill over the library in place and waits for its Snippets window, which a launch without a
    // tray opens, to have the keyboard.
    void launch(KeyquillProcess& keyquill, const QString& windowTitle) {
        markWelcomeSeen();
        keyquill.start();
        ASSERT_NE(waitForFocusedWindow(windowTitle), 0ul)
            << keyquill.process.readAllStandardError().toStdString();
    }

    static bool typeKeys(const QStringList& keys) {
        for (const QString& key : keys) {
            if (!xdotool({"key", key}))
                return false;
        }
        return true;
    }
};

TEST_F(ImportExportProcessTest, ImportFromTheWindowMenuAndUndoItFromTheEditMenu) {
    writeLibrary({labelled(QStringLiteral("Kept"))});
    const QByteArray library = readFile(dataFile("snippets.json"));
    const QString importFile = home.filePath("in.json");
    {
        QFile file(importFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(SnippetJSON::encodeArray(
            {labelled(QStringLiteral("First")), labelled(QStringLiteral("Second"))}, false));
    }
    KeyquillProcess keyquill(home.path(), server.display());
    launch(keyquill, QStringLiteral("Kept"));
    const unsigned long snippetsWindow = observer.findWindow(QStringLiteral("Kept"));

    ASSERT_TRUE(typeKeys(importFromFileMenu));
    ASSERT_TRUE(chooseInFileDialog(importDialogTitle, importFile))
        << keyquill.process.readAllStandardError().toStdString();
    // The Snippets window is shown, so the preview is its sheet; Return is Import.
    const unsigned long sheet = waitForFocusedWindow(previewTitle);
    ASSERT_NE(sheet, 0ul) << keyquill.process.readAllStandardError().toStdString();
    ASSERT_TRUE(typeKeys({"Return"}));

    // An import is written at once.
    const QStringList imported{QStringLiteral("Kept"), QStringLiteral("First"), QStringLiteral("Second")};
    ASSERT_TRUE(waitUntil([&] { return labelsIn(readFile(dataFile("snippets.json"))) == imported; }))
        << readFile(dataFile("snippets.json")).toStdString();
    ASSERT_TRUE(waitUntil([&] { return !observer.isViewable(sheet); }));

    ASSERT_TRUE(giveKeyboard(snippetsWindow));
    ASSERT_TRUE(typeKeys(undoFromEditMenu));
    EXPECT_TRUE(waitUntil([&] { return readFile(dataFile("snippets.json")) == library; }))
        << readFile(dataFile("snippets.json")).toStdString();
    quit(keyquill);
    EXPECT_EQ(readFile(dataFile("snippets.json")), library);
}

TEST_F(ImportExportProcessTest, ExportFromTheWindowMenuWritesTheGoldenFile) {
    ASSERT_TRUE(QDir().mkpath(home.filePath("data/Keyquill")));
    ASSERT_TRUE(QFile::copy(testData + "/export-library.json", dataFile("snippets.json")));
    const qint64 startedAt = QDateTime::currentSecsSinceEpoch();
    KeyquillProcess keyquill(home.path(), server.display());
    // A strict umask, which the export does not need to be private.
    const mode_t previousUmask = ::umask(077);
    launch(keyquill, QStringLiteral("Signature"));
    ::umask(previousUmask);

    ASSERT_TRUE(typeKeys(exportFromFileMenu));
    const QString destination = home.filePath("out.json");
    ASSERT_TRUE(chooseInFileDialog(exportDialogTitle, destination))
        << keyquill.process.readAllStandardError().toStdString();
    // Written under another name and renamed into place: once there, it is whole.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(destination); }));
    QByteArray written = readFile(destination);
    EXPECT_EQ(QFileInfo(destination).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);

    // The export date is the time of the export, to the second; the golden file holds the reference date.
    static const QRegularExpression exportedLine(QStringLiteral(R"re("exported" : "([^"]*)")re"));
    const QRegularExpressionMatch exported = exportedLine.match(QString::fromUtf8(written));
    ASSERT_TRUE(exported.hasMatch()) << written.toStdString();
    const QDateTime date = QDateTime::fromString(exported.captured(1), Qt::ISODate);
    ASSERT_TRUE(date.isValid()) << exported.captured(1).toStdString();
    EXPECT_EQ(date.timeZone(), QTimeZone::utc());
    EXPECT_GE(date.toSecsSinceEpoch(), startedAt);
    EXPECT_LE(date.toSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch());
    written.replace(exported.captured(1).toUtf8(), "2001-01-01T00:00:00Z");
    EXPECT_EQ(QString::fromUtf8(written), QString::fromUtf8(readFile(testData + "/export-golden.json")));
    quit(keyquill);
}

TEST_F(ImportExportProcessTest, ExportingOntoTheLibraryFileIsRefusedAndLeavesItAlone) {
    // The alert's texts are read as a screen reader reads them, from the program's accessibility tree.
    const AccessibilityBusService accessibilityBus(QDBusConnection::sessionBus());
    ASSERT_TRUE(accessibilityBus.isRegistered());
    writeLibrary({labelled(QStringLiteral("Kept")), labelled(QStringLiteral("Other"))});
    const QByteArray library = readFile(dataFile("snippets.json"));
    KeyquillProcess keyquill(home.path(), server.display());
    launch(keyquill, QStringLiteral("Kept"));

    ASSERT_TRUE(typeKeys(exportFromFileMenu));
    const unsigned long dialog = waitForFocusedWindow(exportDialogTitle);
    ASSERT_TRUE(chooseInFileDialog(exportDialogTitle, dataFile("snippets.json")))
        << keyquill.process.readAllStandardError().toStdString();
    // The dialog asks before it picks a file that exists; the person says yes. The button is pressed through
    // the accessibility tree: the file name's completion list can pop up late and take the keyboard.
    const AccessibilityTreeReader reader(QDBusConnection::sessionBus(), keyquill.process.processId());
    ASSERT_TRUE(waitUntil([&] {
        QList<unsigned long> question = visibleWindows(exportDialogTitle);
        question.removeAll(dialog);
        return !question.isEmpty() && reader.pressButton(exportDialogTitle, QStringLiteral("Yes"));
    }));

    const QString title = QStringLiteral("Export failed");
    const QString message =
        QStringLiteral("That file is Keyquill's own library, statistics, snippet history or "
                       "drafts. Choose a different name or folder for the export.");
    QStringList alert;
    ASSERT_TRUE(waitUntil([&] {
        for (const QStringList& texts : reader.windowTexts()) {
            if (texts.contains(title))
                alert = texts;
        }
        return !alert.isEmpty();
    })) << keyquill.process.readAllStandardError().toStdString()
        << [&] {
               QStringList all;
               for (const QStringList& texts : reader.windowTexts())
                   all.append(texts.join(" | "));
               return all.join("\n").toStdString();
           }();
    EXPECT_TRUE(alert.contains(message)) << alert.join(" | ").toStdString();
    EXPECT_EQ(readFile(dataFile("snippets.json")), library);

    ASSERT_TRUE(reader.pressButton(title, QStringLiteral("OK")));
    ASSERT_TRUE(waitUntil([&] {
        const QList<QStringList> windows = reader.windowTexts();
        return std::none_of(windows.cbegin(), windows.cend(),
                            [&](const QStringList& texts) { return texts.contains(title); });
    }));
    quit(keyquill);
    EXPECT_EQ(readFile(dataFile("snippets.json")), library);
}

// A folder may hold a file whose reading never ends (a FIFO nobody writes to, a device, a stalled network
// file): the Import dialog lists the folder, asking the icon provider about every entry on the GUI thread,
// and Keyquill keeps answering meanwhile. Qt's dialog shows no FIFOs, so the folder's plain file tells that
// the listing is done.
TEST_F(ImportExportProcessTest, TheFileDialogListsAFolderWithAFifoWithoutReadingIt) {
    const AccessibilityBusService accessibilityBus(QDBusConnection::sessionBus());
    ASSERT_TRUE(accessibilityBus.isRegistered());
    writeLibrary({labelled(QStringLiteral("Kept"))});
    const QString folder = home.filePath("shared");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& name : {QStringLiteral("stalled.json"), QStringLiteral("stalled")})
        ASSERT_EQ(::mkfifo(QFile::encodeName(folder + '/' + name).constData(), 0600), 0);
    {
        QFile listed(folder + QStringLiteral("/listed.json"));
        ASSERT_TRUE(listed.open(QIODevice::WriteOnly));
    }
    KeyquillProcess keyquill(home.path(), server.display());
    launch(keyquill, QStringLiteral("Kept"));

    ASSERT_TRUE(typeKeys(importFromFileMenu));
    // A folder's path opens the folder in the dialog.
    ASSERT_TRUE(chooseInFileDialog(importDialogTitle, folder))
        << keyquill.process.readAllStandardError().toStdString();
    const AccessibilityTreeReader reader(QDBusConnection::sessionBus(), keyquill.process.processId());
    QStringList dialogTexts;
    ASSERT_TRUE(waitUntil([&] {
        for (const QStringList& texts : reader.windowTexts()) {
            if (texts.contains(QStringLiteral("listed.json")))
                dialogTexts = texts;
        }
        return !dialogTexts.isEmpty();
    })) << keyquill.process.readAllStandardError().toStdString();
    EXPECT_FALSE(dialogTexts.contains(QStringLiteral("stalled.json")))
        << dialogTexts.join(" | ").toStdString();
    EXPECT_TRUE(SingleInstance::runningStatusReport(QDBusConnection::sessionBus()));

    // Cancel through the accessibility tree: the path's completion list may still hold the keyboard.
    ASSERT_TRUE(reader.pressButton(importDialogTitle, QStringLiteral("Cancel")));
    ASSERT_TRUE(waitUntil([&] { return visibleWindows(importDialogTitle).isEmpty(); }));
    quit(keyquill);
}

// The session may end while a file dialog waits for a name: everything is written and the program ends
// cleanly, also under the leak checker, with a screen reader's bus up as on a desktop.
TEST_F(ImportExportProcessTest, SigtermWhileTheExportDialogIsOpenEndsCleanly) {
    const AccessibilityBusService accessibilityBus(QDBusConnection::sessionBus());
    ASSERT_TRUE(accessibilityBus.isRegistered());
    writeLibrary({labelled(QStringLiteral("Kept"))});
    KeyquillProcess keyquill(home.path(), server.display());
    launch(keyquill, QStringLiteral("Kept"));
    ASSERT_TRUE(typeKeys(exportFromFileMenu));
    ASSERT_NE(waitForFocusedWindow(exportDialogTitle), 0ul)
        << keyquill.process.readAllStandardError().toStdString();
    quit(keyquill);
    EXPECT_FALSE(keyquill.process.readAllStandardError().contains("Sanitizer"));
}
