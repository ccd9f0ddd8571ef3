/*
 * Draws each control without and with the keyboard focus and counts the pixels whose contrast
 * between the two pictures reaches 3:1. A table of factories supplies the controls, and the test
 * runs all of them in each theme, in a fresh window every time. The focus first rests on a line
 * edit while the control's area is grabbed, then moves to the control for the second grab. The
 * count has to reach the width plus the height of the area compared.
 */
#include "controls/BrandEndorsement.h"
#include "controls/LinkButton.h"
#include "controls/RecorderField.h"
#include "import_export/ImportRowDelegate.h"
#include "import_export/ImportRowsView.h"
#include "info_windows/SortableHeaderView.h"
#include "snippets_window/SegmentedPicker.h"
#include "tests/support/ColourContrast.h"
#include "tests/support/PrivateDesktop.h"
#include "tests/support/ScreenshotThemes.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

// Every kind of control shows its keyboard focus with a change that reads at least 3:1 against what was
// there before, measured on its grabbed pixels, in every look the program is drawn in.

namespace {

// The pixels whose colour with the focus reads at least 3:1 against the same pixel without it.
int pixelsThatShowTheFocus(const QImage& focused, const QImage& unfocused) {
    int count = 0;
    // Only the part both images cover is compared, so a size that changed with the focus cannot
    // lead to a read outside either image.
    for (int y = 0; y < std::min(focused.height(), unfocused.height()); ++y) {
        for (int x = 0; x < std::min(focused.width(), unfocused.width()); ++x) {
            if (ColourContrast::ratio(focused.pixelColor(x, y), unfocused.pixelColor(x, y)) >= 3.0)
                ++count;
        }
    }
    return count;
}

// A control as made for the test: the widget laid out in the window, the one that takes the focus, the one
// whose pixels show it and, where the ring goes round a part of that one only, that part once laid out.
struct Made {
    QWidget* top;
    QWidget* focusable;
    QWidget* area;
    // Left empty, the whole of `area` is compared. It is a function because the geometry is known
    // only once the window is laid out.
    std::function<QRect()> ringed = {};
};

// The name goes into the failure trace. The factory runs once per theme and parents its widgets to
// `host`, which deletes them at the end of the round.
struct Control {
    const char* name;
    std::function<Made(QWidget& host)> make;
};

// The model belongs to `parent`, so it goes when the view does. Only column 0 gets items; the
// other two columns have a header and empty cells.
QStandardItemModel* rowsModel(QObject* parent) {
    auto* model = new QStandardItemModel(3, 3, parent);
    for (int row = 0; row < 3; ++row) {
        auto* item = new QStandardItem(QStringLiteral("Snippet %1").arg(row + 1));
        item->setCheckable(true);
        item->setCheckState(Qt::Checked);
        model->setItem(row, 0, item);
    }
    model->setHorizontalHeaderLabels(
        {QStringLiteral("Snippet"), QStringLiteral("Shortcut"), QStringLiteral("Status")});
    return model;
}

const Control controls[] = {
    {"maker link",
     [](QWidget& host) {
         auto* endorsement = new BrandEndorsement(&host);
         return Made{endorsement, endorsement->link(), endorsement->link()};
     }},
    {"recorder chip",
     [](QWidget& host) {
         auto* recorder = new RecorderField(&host);
         return Made{recorder, recorder, recorder};
     }},
    {"chosen segment",
     [](QWidget& host) {
         auto* picker =
             new SegmentedPicker(QStringLiteral("View mode"),
                                 {{QStringLiteral("List"), {}}, {QStringLiteral("Table"), {}}}, true, &host);
         picker->setCurrent(0);
         return Made{picker, picker->button(0), picker->button(0)};
     }},
    {"segment not chosen",
     [](QWidget& host) {
         auto* picker =
             new SegmentedPicker(QStringLiteral("View mode"),
                                 {{QStringLiteral("List"), {}}, {QStringLiteral("Table"), {}}}, true, &host);
         picker->setCurrent(0);
         // Segment 0 is the current one here too, so button 1 shows the ring on a segment that is
         // not chosen.
         return Made{picker, picker->button(1), picker->button(1)};
     }},
    {"push button",
     [](QWidget& host) {
         auto* button = new QPushButton(QStringLiteral("Copy"), &host);
         return Made{button, button, button};
     }},
    {"check box",
     [](QWidget& host) {
         auto* box = new QCheckBox(QStringLiteral("Include deleted snippets"), &host);
         return Made{box, box, box};
     }},
    {"import rows",
     [](QWidget& host) {
         auto* view = new ImportRowsView(&host);
         view->setModel(rowsModel(view));
         // A view does not take ownership of its delegate, hence the parent.
         view->setItemDelegate(new ImportRowDelegate(view));
         view->setMinimumSize(420, 140);
         // The view takes the focus, but its rows are painted on the viewport, so that is where
         // the pixels are compared.
         return Made{view, view, view->viewport()};
     }},
    {"sortable headers",
     [](QWidget& host) {
         auto* view = new QTableView(&host);
         view->setHorizontalHeader(new SortableHeaderView(view));
         view->setModel(rowsModel(view));
         view->setMinimumSize(420, 140);
         // The current column is ringed, not the whole row of headers.
         auto* header = static_cast<SortableHeaderView*>(view->horizontalHeader());
         // The lambda asks the header for its geometry at each grab, as sections have their final
         // place and size only after the layout.
         return Made{view, header, header->viewport(), [header] {
                         const int current = header->currentSection();
                         return QRect(header->sectionViewportPosition(current), 0,
                                      header->sectionSize(current), header->viewport()->height());
                     }};
     }},
};

// Pending events run first, so that layout and focus changes are in the picture. The part is given
// in the area's coordinates and moved to the host's: with the area at (10, 40), a part (0, 0, 80,
// 24) is grabbed at (10, 40, 80, 24). Grabbing the host includes the background behind the
// control.
QImage grabArea(QWidget& host, QWidget& area, const QRect& part) {
    QApplication::processEvents();
    return host.grab(part.translated(area.mapTo(&host, QPoint(0, 0)))).toImage();
}

} // namespace

TEST(FocusRing, EveryKindOfControlShowsItsFocusAtThreeToOneInEveryLook) {
    for (const ScreenshotTheme& theme : screenshotThemes()) {
        // Applied before the widgets are made, so that they are built and first laid out in this
        // look.
        theme.apply();
        for (const Control& control : controls) {
            SCOPED_TRACE((theme.name + QStringLiteral(" ") + QLatin1String(control.name)).toStdString());
            QWidget host;
            auto* layout = new QVBoxLayout(&host);
            // Another widget to hold the focus, so that the first grab shows the control without
            // it.
            auto* elsewhere = new QLineEdit(&host);
            layout->addWidget(elsewhere);
            auto* row = new QHBoxLayout;
            layout->addLayout(row);
            const Made made = control.make(host);
            row->addWidget(made.top);
            QWidget* focusable = made.focusable;
            QWidget* area = made.area;
            const auto ringedPart = [&made, area] { return made.ringed ? made.ringed() : area->rect(); };
            row->addStretch(1);
            host.show();
            host.activateWindow();
            // A widget has the focus only while its window is active; the waits on hasFocus()
            // below would fail without this one.
            ASSERT_TRUE(waitUntil([&host] { return QApplication::activeWindow() == &host; }));

            elsewhere->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(waitUntil([elsewhere] { return elsewhere->hasFocus(); }));
            const QImage unfocused = grabArea(host, *area, ringedPart());
            // The Tab reason makes this a move by keyboard, as a style may draw no ring for a
            // focus that came by mouse.
            focusable->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(waitUntil([focusable] { return focusable->hasFocus(); }));
            const QImage focused = grabArea(host, *area, ringedPart());
            // At least half of a ring one pixel wide round the control.
            const int wanted = ringedPart().width() + ringedPart().height();
            // For an area of 80 by 24, the outline has 204 pixels and 104 of them must show the
            // change.
            EXPECT_GE(pixelsThatShowTheFocus(focused, unfocused), wanted);
        }
    }
}

// The test shows and activates real windows, so it asks for an X server to run on.
int main(int argc, char** argv) {
    return PrivateDesktop("focus_ring_tests").withXServer().withSessionBus().runTests(argc, argv);
}
