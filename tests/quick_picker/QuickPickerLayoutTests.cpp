#include "tests/quick_picker/QuickPickerRig.h"
#include "tests/support/DarkDesktopPalette.h"
#include "tests/support/LayoutAudit.h"
#include "tests/support/TestSnippet.h"

#include <QApplication>
#include <QStyle>
#include <gtest/gtest.h>

namespace {

// The panel as it opens, with matches and with none, light and dark: no text cut, nothing overlapping and no
// Qt warning. The panel has one size, its default.
TEST(QuickPickerLayout, IsWholeWithAndWithoutMatchesLightAndDark) {
    for (const bool dark : {false, true}) {
        for (const char* query : {"", "zzz"}) {
            QApplication::setPalette(dark ? darkDesktopPalette() : QApplication::style()->standardPalette());
            LayoutAudit audit;
            QuickPickerRig rig;
            rig.setLibrary(
                {makeSnippet(QStringLiteral("Email signature"), 5,
                             Snippet::controlModifier | Snippet::optionModifier),
                 makeSnippet(QStringLiteral("A very long snippet name that goes on and on past the "
                                            "width of the panel")),
                 makeSnippet(QString())});
            rig.open();
            rig.type(QString::fromLatin1(query));
            const QStringList problems = audit.problems(&rig.controller.panel());
            EXPECT_TRUE(problems.isEmpty()) << (dark ? "dark" : "light") << " query \"" << query << "\":\n"
                                            << problems.join(QLatin1Char('\n')).toStdString();
            rig.key(Qt::Key_Escape);
        }
    }
    QApplication::setPalette(QApplication::style()->standardPalette());
}

} // namespace
