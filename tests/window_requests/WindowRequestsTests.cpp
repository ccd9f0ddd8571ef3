/*
 * Checks the window kinds and the registry that maps them to open widgets. A kind is parsed from
 * its raw text and names the scene it belongs to; the registry keeps one widget for the settings
 * kinds together and a separate one for the others, without owning them.
 */
#include "window_requests/AppWindow.h"
#include "window_requests/WindowRegistry.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// This program links only the window-requests library, so it also shows that the library stands on its own
// below the window folders.

TEST(AppWindowTest, ParsesExactlyTheSevenRawValues) {
    struct Case {
        AppWindow::Kind kind;
        const char* rawValue;
        const char* scene;
    };
    // Help, statistics, preferences and about share the "preferences" scene; the other three name
    // their own.
    const std::vector<Case> cases = {
        {AppWindow::snippets, "snippets", "snippets"},
        {AppWindow::help, "help", "preferences"},
        {AppWindow::welcome, "welcome", "welcome"},
        {AppWindow::statistics, "statistics", "preferences"},
        {AppWindow::preferences, "preferences", "preferences"},
        {AppWindow::about, "about", "preferences"},
        {AppWindow::whatsNew, "whatsNew", "whatsNew"},
    };
    for (const Case& row : cases) {
        // Adds the raw value to failure messages, which otherwise wouldn't tell the rows apart.
        SCOPED_TRACE(row.rawValue);
        const auto parsed = AppWindow::fromRawValue(QString::fromUtf8(row.rawValue));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, row.kind);
        EXPECT_EQ(parsed->sceneIdentifier(), QString::fromUtf8(row.scene));
    }
    // Matching is exact: another case, a leading space, an unknown word and a null string all give
    // no value.
    for (const QString& text : {QStringLiteral("Help"), QStringLiteral("whatsnew"), QStringLiteral(" help"),
                                QStringLiteral("settings"), QString()})
        EXPECT_FALSE(AppWindow::fromRawValue(text).has_value()) << text.toStdString();
}

TEST(WindowRegistryTest, TheSettingsKindsShareOneWeakReferenceAndTheOthersHaveTheirOwn) {
    WindowRegistry windows;
    auto snippets = std::make_unique<QWidget>();
    auto settings = std::make_unique<QWidget>();
    windows.setWindow(AppWindow::snippets, snippets.get());
    // Set through about alone, yet the loop below finds it under the four settings kinds.
    windows.setWindow(AppWindow::about, settings.get());

    EXPECT_EQ(windows.window(AppWindow::snippets), snippets.get());
    for (AppWindow::Kind kind :
         {AppWindow::help, AppWindow::statistics, AppWindow::preferences, AppWindow::about})
        EXPECT_EQ(windows.window(kind), settings.get()) << AppWindow(kind).rawValue().toStdString();
    EXPECT_EQ(windows.window(AppWindow::welcome), nullptr);
    EXPECT_EQ(windows.window(AppWindow::whatsNew), nullptr);

    // A freed window leaves no dangling reference behind.
    settings.reset();
    EXPECT_EQ(windows.window(AppWindow::help), nullptr);
    EXPECT_EQ(windows.window(AppWindow::snippets), snippets.get());
    // Setting null clears the entry while the widget itself is still alive.
    windows.setWindow(AppWindow::snippets, nullptr);
    EXPECT_EQ(windows.window(AppWindow::snippets), nullptr);
}
