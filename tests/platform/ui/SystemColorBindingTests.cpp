#include "platform/ui/SystemColorBinding.h"
#include "platform/ui/SystemColors.h"
#include "tests/support/DarkDesktopPalette.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class SystemColorBindingTest : public testing::Test {
protected:
    void SetUp() override { QApplication::setPalette(QApplication::style()->standardPalette()); }
    void TearDown() override { QApplication::setPalette(QApplication::style()->standardPalette()); }

    // The desktop hands the program a new palette; the windows hear of it on the event loop.
    static void switchTo(const QPalette& palette) {
        QApplication::setPalette(palette);
        QCoreApplication::processEvents();
    }
};

// A label inside an open window follows the desktop from light to dark and back; a later binding of the same
// role replaces the earlier one, and other roles keep theirs.
TEST_F(SystemColorBindingTest, BoundRolesFollowThePaletteAndALaterBindingReplacesAnEarlierOne) {
    QWidget window;
    auto* label = new QLabel(QStringLiteral("3 snippets"), &window);
    (new QVBoxLayout(&window))->addWidget(label);
    window.show();
    SystemColorBinding::bind(*label, {QPalette::WindowText}, SystemColors::secondaryLabel);
    SystemColorBinding::bind(*label, {QPalette::Window}, SystemColors::separator);
    const QColor lightSecondary = SystemColors::secondaryLabel();
    EXPECT_EQ(label->palette().color(QPalette::WindowText), lightSecondary);

    switchTo(darkDesktopPalette());
    ASSERT_TRUE(SystemColors::isDark());
    EXPECT_NE(SystemColors::secondaryLabel(), lightSecondary);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), SystemColors::secondaryLabel());
    EXPECT_EQ(label->palette().color(QPalette::Window), SystemColors::separator());

    SystemColorBinding::bind(*label, {QPalette::WindowText}, SystemColors::red);
    switchTo(QApplication::style()->standardPalette());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), SystemColors::red());
    EXPECT_EQ(label->palette().color(QPalette::Window), SystemColors::separator());
}

} // namespace
