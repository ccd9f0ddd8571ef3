/*
 * Tests the views that show the brand: the marker laid over a region, the credit sentence with its
 * link, and the footer that holds both. The tests drive real widgets with sent events, key clicks
 * and accessibility actions, then read back texts, geometry and the addresses handed to openURL.
 * labelTexts flattens a widget tree into its visible wording, so the credit can be compared in the
 * same way alone and inside the footer. The last test writes a picture for each palette and checks
 * that it could be saved.
 */
#include "controls/BrandEndorsement.h"
#include "controls/BrandFooter.h"
#include "controls/BrandMarker.h"
#include "controls/BuildInfo.h"
#include "controls/LinkButton.h"
#include "platform/ui/AccessibleButton.h"
#include "platform/ui/ApplicationIcon.h"
#include "tests/controls/Palettes.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/WaitUntil.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The texts of the labels and links under `widget`, left to right.
QStringList labelTexts(QWidget& widget) {
    QList<QWidget*> labels;
    // The search goes through all levels, so the texts of a nested view such as the credit inside
    // the footer are found too.
    for (QWidget* child : widget.findChildren<QWidget*>()) {
        if (qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child))
            labels.append(child);
    }
    std::sort(labels.begin(), labels.end(), [&](QWidget* left, QWidget* right) {
        // The labels can have different parents, so their own x values do not compare; each is
        // mapped to the shared ancestor first.
        return left->mapTo(&widget, QPoint()).x() < right->mapTo(&widget, QPoint()).x();
    });
    QStringList texts;
    for (QWidget* label : labels) {
        const QString text = qobject_cast<QLabel*>(label) ? static_cast<QLabel*>(label)->text()
                                                          : static_cast<QAbstractButton*>(label)->text();
        // A label that holds no text, for instance just a pixmap, adds nothing to the wording.
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts;
}

TEST(BrandMarker, CoversItsRegionAndStaysOutOfTheAccessibilityTree) {
    QWidget region;
    auto* child = new QLabel(u"content"_qs, &region);
    BrandMarker* marker = BrandMarker::attach(&region, u"statistics.tile.Last 7 days"_qs);
    // The marker was attached before this resize, so the geometry checks show that it follows its
    // region rather than keeping the size it started with.
    region.resize(120, 40);
    region.show();
    EXPECT_EQ(marker->id(), u"statistics.tile.Last 7 days"_qs);
    EXPECT_EQ(marker->geometry(), QRect(0, 0, 120, 40));
    EXPECT_EQ(region.findChild<BrandMarker*>(u"statistics.tile.Last 7 days"_qs), marker);
    region.resize(200, 30);
    EXPECT_EQ(marker->geometry(), QRect(0, 0, 200, 30));
    // A click anywhere in the region reaches the region's own widgets.
    EXPECT_EQ(region.childAt(5, 5), child);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&region);
    ASSERT_NE(accessible, nullptr);
    // The region has two child widgets, the label and the marker. A count of one, together with
    // the check of child 0, shows that the marker is the one left out.
    ASSERT_EQ(accessible->childCount(), 1);
    EXPECT_EQ(accessible->child(0)->object(), child);
}

TEST(BrandEndorsement, SplitsTheSentenceIntoPrefixMakerAndSuffix) {
    const BrandEndorsement::Parts& parts = BrandEndorsement::parts();
    EXPECT_EQ(parts.prefix, u"An "_qs);
    EXPECT_EQ(parts.maker, u"Ostrevane"_qs);
    EXPECT_EQ(parts.suffix, u" product"_qs);

    BrandEndorsement endorsement;
    endorsement.adjustSize();
    EXPECT_EQ(labelTexts(endorsement), QStringList({u"An "_qs, u"Ostrevane"_qs, u" product"_qs}));
    for (const char* id : {"brand.endorsement", "brand.endorsement.prefix", "brand.endorsement.link"})
        EXPECT_NE(endorsement.findChild<BrandMarker*>(QLatin1String(id)), nullptr) << id;
}

TEST(BrandEndorsement, UnderlinesTheMakerAndShowsTheHandOnlyWhileThePointerIsOverIt) {
    BrandEndorsement endorsement;
    std::vector<QUrl> opened;
    // Records each address, so the test can compare both how many were opened and which.
    endorsement.openURL = [&](const QUrl& url) { opened.push_back(url); };
    endorsement.show();
    QWidget* link = endorsement.link();

    // Enter and Leave are sent straight to the link, so the result does not depend on where the
    // real pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(link, &enter);
    EXPECT_TRUE(endorsement.isHovered());
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_FALSE(endorsement.isHovered());
    EXPECT_FALSE(link->font().underline());
    // unsetCursor clears this attribute, after which the widget shows its parent's cursor. Setting
    // an arrow cursor instead would keep the attribute and fail here.
    EXPECT_FALSE(link->testAttribute(Qt::WA_SetCursor)) << "the cursor of what lies below again";

    // A link that goes away under the pointer leaves nothing behind.
    QApplication::sendEvent(link, &enter);
    // No Leave event is sent by the test this time: hiding alone has to end the hover and remove
    // the underline.
    endorsement.hide();
    EXPECT_FALSE(endorsement.isHovered());
    EXPECT_FALSE(link->font().underline());

    endorsement.show();
    QTest::mouseClick(link, Qt::LeftButton);
    // Comparing with a list of one address also shows that the hovering before the click opened
    // nothing.
    EXPECT_EQ(opened, std::vector<QUrl>{BuildInfo::makerSite()});
}

TEST(BrandEndorsement, TheMakerIsOneTabStopThatReturnSpaceAndAScreenReadersPressOpen) {
    AccessibleButton::install();
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* endorsement = new BrandEndorsement(&window);
    auto* after = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(endorsement);
    layout->addWidget(after);
    std::vector<QUrl> opened;
    endorsement->openURL = [&](const QUrl& url) { opened.push_back(url); };
    window.show();
    window.activateWindow();
    // Keyboard focus needs an active window, so the test stops here if the window does not become
    // active.
    ASSERT_TRUE(waitUntil([&window] { return QApplication::activeWindow() == &window; }));

    // The line edits on either side enclose the credit. One Tab has to land inside it and the next
    // on the second line edit, which leaves room for exactly one stop between them.
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    QWidget* link = QApplication::focusWidget();
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(endorsement->isAncestorOf(link));
    QTest::keyClick(link, Qt::Key_Return);
    QTest::keyClick(link, Qt::Key_Space);
    // One opening for Return and one for Space.
    EXPECT_EQ(opened.size(), 2u);
    QTest::keyClick(link, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(link);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Link);
    EXPECT_EQ(accessible->text(QAccessible::Name), u"Ostrevane"_qs);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press may take effect after doAction has returned, so the count is waited for. It is 3
    // because Return and Space already added two.
    EXPECT_TRUE(waitUntil([&] { return opened.size() == 3u; }));
    EXPECT_EQ(opened.back(), BuildInfo::makerSite());
}

QVariantMap noticeOf(const QString& notice) {
    return {{BuildInfo::copyrightKey, notice}};
}

TEST(BrandFooter, EndsTheCreditWithTheCopyrightYearOnlyWhenAsked) {
    struct Case {
        bool showsCopyright;
        QVariantMap info;
        QStringList texts;
    };
    const std::vector<Case> cases = {
        {false,
         noticeOf(u"Copyright © 2026 Ostrevane."_qs),
         {u"Keyquill"_qs, u"An "_qs, u"Ostrevane"_qs, u" product"_qs}},
        {true,
         noticeOf(u"Copyright © 2026 Ostrevane."_qs),
         {u"Keyquill"_qs, u"An "_qs, u"Ostrevane"_qs, u" product"_qs, u". © 2026 Ostrevane"_qs}},
        {true, QVariantMap(), {u"Keyquill"_qs, u"An "_qs, u"Ostrevane"_qs, u" product"_qs, u"."_qs}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.texts.join(QString()).toStdString());
        BrandFooter footer(test.showsCopyright, nullptr, test.info);
        footer.resize(700, 36);
        footer.show();
        EXPECT_EQ(labelTexts(footer), test.texts);
        EXPECT_EQ(footer.height(), 36);
        EXPECT_EQ(footer.copyright() != nullptr, test.showsCopyright);
        BrandMarker* marker = footer.findChild<BrandMarker*>(u"brand.footer"_qs);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->geometry(), footer.rect());
        // Right-aligned, 26 points in from the edge.
        QWidget* last =
            test.showsCopyright ? static_cast<QWidget*>(footer.copyright()) : footer.endorsement();
        // The point at x = width lies just past the last view's right edge. Mapped to the footer
        // it has to be 700 - 26 = 674, whichever view comes last.
        EXPECT_EQ(last->mapTo(&footer, QPoint(last->width(), 0)).x(), 700 - 26);
    }
}

// The program's own icon where the footer shows it, set as main sets it, for the length of a test.
class ApplicationIconScope {
public:
    ApplicationIconScope() { QGuiApplication::setWindowIcon(ApplicationIcon::icon()); }
    // The window icon belongs to the whole application, so it is cleared to a null icon for the
    // tests that follow. An icon set before the scope is not brought back.
    ~ApplicationIconScope() { QGuiApplication::setWindowIcon(QIcon()); }
    // The destructor of a copy would clear the icon while the first scope is still in use.
    ApplicationIconScope(const ApplicationIconScope&) = delete;
    ApplicationIconScope& operator=(const ApplicationIconScope&) = delete;
};

TEST(BrandFooter, LooksRightInTheLightAndDarkPalettes) {
    // Has to exist before the footers are built and grabbed, and outlives both turns of the loop.
    const ApplicationIconScope icon;
    for (const auto& [name, palette] :
         {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        // Set before the window is made, so that the widgets are built and painted under this
        // palette; it ends with each turn of the loop.
        const PaletteScope scope(palette);
        QWidget window;
        window.setAutoFillBackground(true);
        window.setBackgroundRole(QPalette::Base);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addStretch();
        layout->addWidget(new BrandFooter(false, &window, noticeOf(u"Copyright © 2026 Ostrevane."_qs)));
        layout->addSpacing(12);
        layout->addWidget(new BrandFooter(true, &window, noticeOf(u"Copyright © 2026 Ostrevane."_qs)));
        window.resize(560, 120);
        // grab lays out and renders the window without it being shown.
        const QImage image = window.grab().toImage();
        const QString path = QStringLiteral(KEYQUILL_SHOTS_DIR "/controls-brand-footer-%1.png").arg(name);
        // Only the saving is checked; how the footer looks is left to whoever opens the picture.
        ASSERT_TRUE(image.save(path));
        std::printf("brand footer (%s): %s\n", name, qPrintable(path));
    }
}

} // namespace
