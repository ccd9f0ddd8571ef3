/*
 * Shows small windows, each with one known fault or none, and checks how many lines
 * `LayoutAudit::problems` returns and, where several checks could fire, what a line says. Sound
 * windows guard against false alarms, faulty ones must give exactly one line so that no fault is
 * reported twice. The audit is declared before the window in each test, so it hears warnings from
 * the window's creation on and outlives it. Child widgets are deleted with their window on the
 * stack.
 */
#include "tests/support/LayoutAudit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QStringListModel>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

QString joined(const QStringList& problems) {
    return problems.join(QLatin1Char('\n'));
}

// Puts a field, a wrapped note and a button through the checks in a layout that gives them their
// room. The field has no prompt, so the prompt check passes over it.
TEST(LayoutAuditTests, aGoodFormPasses) {
    LayoutAudit audit;
    QWidget window;
    auto* form = new QFormLayout(&window);
    form->addRow(QStringLiteral("Name:"), new QLineEdit(QStringLiteral("Greeting")));
    auto* note =
        new QLabel(QStringLiteral("A note long enough to wrap over a few lines in a narrow window."));
    note->setWordWrap(true);
    form->addRow(note);
    form->addRow(new QPushButton(QStringLiteral("Save Version")));
    window.show();
    const QStringList problems = audit.problems(&window);
    EXPECT_TRUE(problems.isEmpty()) << joined(problems).toStdString();
}

// A changed text reaches the layouts around it one turn of the event loop a level; the audit looks at the
// window once every level has heard, as the user sees it, however deep the text sits.
TEST(LayoutAuditTests, aTextChangedDeepInsideIsAuditedOnceTheLayoutsHaveHeard) {
    // The tree is the window, the inner widgets and the note, so 12 levels make a depth of 14, for
    // which `settle` runs 15 turns.
    for (const int levels : {1, 3, 12}) {
        SCOPED_TRACE(levels);
        LayoutAudit audit;
        QWidget window;
        QWidget* container = &window;
        for (int level = 0; level < levels; ++level) {
            auto* inner = new QWidget;
            auto* layout = new QVBoxLayout(container);
            // Small margins keep width for the note: each level takes 4 px, 48 px at twelve
            // levels.
            layout->setContentsMargins(2, 2, 2, 2);
            layout->addWidget(inner);
            container = inner;
        }
        auto* note = new QLabel(QStringLiteral("Saved"));
        note->setWordWrap(true);
        auto* noteLayout = new QVBoxLayout(container);
        noteLayout->addWidget(note);
        // The stretch takes the spare height. Without it the note would fill the container, and
        // the longer text would fit without any layout hearing of it.
        noteLayout->addStretch(1);
        window.resize(160, 240);
        window.show();
        // Gives the note the height of its short text first, so that the change below starts from
        // a finished layout.
        LayoutAudit::settle(&window);
        note->setText(QStringLiteral("Unsaved changes · the shortcut pastes the saved text"));
        // Shows that the layouts have not yet heard of the longer text. If the note had grown
        // already, the rest would pass without proving that `problems` waits.
        ASSERT_LT(note->height(), note->heightForWidth(note->width()));
        const QStringList problems = audit.problems(&window);
        EXPECT_TRUE(problems.isEmpty()) << joined(problems).toStdString();
    }
}

TEST(LayoutAuditTests, aClippedButtonFails) {
    LayoutAudit audit;
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Restore Version 3"), &window);
    // Only the width is too small, and no layout is there to correct it. The window is wider than
    // the button, so the cut comes from the button's own size.
    button->setGeometry(0, 0, 30, button->sizeHint().height());
    window.resize(200, 100);
    window.show();
    const QStringList problems = audit.problems(&window);
    // Exactly one line, because `checkFit` stops after the size and does not go on to the
    // container.
    ASSERT_EQ(problems.size(), 1) << joined(problems).toStdString();
    EXPECT_TRUE(problems[0].contains(QStringLiteral("Restore Version 3"))) << problems[0].toStdString();
}

TEST(LayoutAuditTests, aWrappedLabelShorterThanItsLinesFails) {
    LayoutAudit audit;
    QWidget window;
    auto* note = new QLabel(QStringLiteral("Unsaved changes · the shortcut pastes the saved text"), &window);
    note->setWordWrap(true);
    // One line high at a width where the text needs several. The hole check stays silent, as the
    // height minus the needed height is negative.
    note->setGeometry(0, 0, 128, note->fontMetrics().height());
    window.resize(200, 100);
    window.show();
    EXPECT_EQ(audit.problems(&window).size(), 1);
}

// A wrapped label given room for twice its lines shows its text floating in a hole; one aligned to the top
// of its room, or a line or less taller, leaves no hole.
TEST(LayoutAuditTests, aWrappedLabelFarTallerThanItsLinesFails) {
    // `extraLines` is the room given beyond the wrapped text, in whole lines, and `problems` the
    // number of lines expected from the audit.
    struct Case {
        const char* name;
        int extraLines;
        Qt::Alignment alignment;
        qsizetype problems;
    };
    for (const Case& row : {Case{"two lines more", 2, Qt::AlignLeft | Qt::AlignVCenter, 1},
                            Case{"less than a line more", 0, Qt::AlignLeft | Qt::AlignVCenter, 0},
                            Case{"top aligned", 2, Qt::AlignLeft | Qt::AlignTop, 0}}) {
        SCOPED_TRACE(row.name);
        LayoutAudit audit;
        QWidget window;
        auto* note =
            new QLabel(QStringLiteral("Unsaved changes · the shortcut pastes the saved text"), &window);
        note->setWordWrap(true);
        note->setAlignment(row.alignment);
        // A height in pixels, not a number of lines: what the wrapped text needs at a width of
        // 160.
        const int lines = note->heightForWidth(160);
        // The 2 px keep each case off the exact limit. With a line spacing of 17 px, two more
        // lines make a hole of 36 px and none makes one of 2 px, against a limit of 17.
        note->setGeometry(0, 0, 160, lines + row.extraLines * note->fontMetrics().lineSpacing() + 2);
        window.resize(200, 300);
        window.show();
        const QStringList problems = audit.problems(&window);
        EXPECT_EQ(problems.size(), row.problems) << joined(problems).toStdString();
    }
}

// A text field narrower than its prompt shows the prompt cut; its own text may scroll, as fields do.
TEST(LayoutAuditTests, aFieldNarrowerThanItsPromptFails) {
    for (const int width : {60, 240}) {
        SCOPED_TRACE(width);
        LayoutAudit audit;
        QWidget window;
        // The field's own text is not measured, so it may be too long at both widths; only the
        // prompt decides.
        auto* field = new QLineEdit(QStringLiteral("A name much longer than the field is wide"), &window);
        field->setPlaceholderText(QStringLiteral("Enter name here"));
        field->setGeometry(0, 0, width, field->sizeHint().height());
        window.resize(300, 60);
        window.show();
        const QStringList problems = audit.problems(&window);
        // The 100 merely tells the two widths apart: 60 must fail and 240 must pass.
        EXPECT_EQ(problems.size(), width < 100 ? 1 : 0) << joined(problems).toStdString();
    }
}

TEST(LayoutAuditTests, aButtonCutByItsContainerFails) {
    LayoutAudit audit;
    QWidget window;
    auto* box = new QWidget(&window);
    box->setGeometry(0, 0, 40, 40);
    auto* button = new QPushButton(QStringLiteral("Back to Editing"), box);
    // The button gets its full preferred size and so passes the first half of `checkFit`. The box
    // then leaves 40 px of its width on screen.
    button->setGeometry(QRect(QPoint(0, 0), button->sizeHint()));
    window.resize(200, 100);
    window.show();
    const QStringList problems = audit.problems(&window);
    ASSERT_EQ(problems.size(), 1) << joined(problems).toStdString();
    // The word stands only in the line about a cut by an ancestor, so it tells this fault from a
    // button that is too small itself.
    EXPECT_TRUE(problems[0].contains(QStringLiteral("container"))) << problems[0].toStdString();
}

TEST(LayoutAuditTests, overlappingSiblingsFail) {
    LayoutAudit audit;
    QWidget window;
    auto* first = new QPushButton(QStringLiteral("Restore"), &window);
    auto* second = new QPushButton(QStringLiteral("Back"), &window);
    first->setGeometry(QRect(QPoint(0, 0), first->sizeHint()));
    // The second button starts in the middle of the first. Both have their preferred size, so the
    // overlap is the only fault, and the pair is reported once.
    second->setGeometry(QRect(QPoint(first->width() / 2, 0), second->sizeHint()));
    window.resize(300, 100);
    window.show();
    const QStringList problems = audit.problems(&window);
    ASSERT_EQ(problems.size(), 1) << joined(problems).toStdString();
    EXPECT_TRUE(problems[0].contains(QStringLiteral("overlaps"))) << problems[0].toStdString();
}

// A note over a list's blank viewport hides nothing while the list is empty; over rows, or taking clicks,
// it covers them.
TEST(LayoutAuditTests, aNoteOverAListPassesOnlyOverNoRowsAndWithoutClicks) {
    // The exemption for a note needs both conditions, so each failing case breaks just one of
    // them.
    struct Case {
        const char* name;
        QStringList rows;
        bool takesClicks;
        bool passes;
    };
    const std::vector<Case> cases = {
        {"empty list", {}, false, true},
        {"list with rows", {QStringLiteral("Greeting")}, false, false},
        {"note that takes clicks", {}, true, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        LayoutAudit audit;
        QWidget window;
        QStringListModel rows(row.rows);
        auto* list = new QListView(&window);
        list->setModel(&rows);
        list->setGeometry(0, 0, 200, 150);
        auto* note = new QLabel(QStringLiteral("No matching snippets"), &window);
        note->setAlignment(Qt::AlignCenter);
        note->setAttribute(Qt::WA_TransparentForMouseEvents, !row.takesClicks);
        window.resize(200, 150);
        window.show();
        // The list gets its final viewport only once it is laid out, and the note is placed by
        // that viewport next.
        LayoutAudit::settle(&window);
        // Covers the viewport and nothing else. A note reaching over the list's frame would be
        // reported even without rows.
        note->setGeometry(QRect(list->viewport()->mapTo(&window, QPoint(0, 0)), list->viewport()->size()));
        const QStringList problems = audit.problems(&window);
        EXPECT_EQ(problems.isEmpty(), row.passes) << joined(problems).toStdString();
    }
}

TEST(LayoutAuditTests, aQtWarningFailsOnceAndIsPassedOn) {
    int passedOn = 0;
    // Only a lambda without captures converts to a message handler, so the count is reached
    // through a static pointer.
    static int* counter = nullptr;
    counter = &passedOn;
    // Installed before the audit is constructed, so that the audit finds it as the previous
    // handler and passes messages on to it.
    const QtMessageHandler before =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) { ++*counter; });
    {
        LayoutAudit audit;
        QWidget window;
        window.show();
        qWarning("Negative sizes (%d,%d)", 128, -1);
        qDebug("not a warning");
        const QStringList problems = audit.problems(&window);
        ASSERT_EQ(problems.size(), 1) << joined(problems).toStdString();
        EXPECT_TRUE(problems[0].contains(QStringLiteral("Negative sizes (128,-1)")));
        // The first call took the warning out of the list, so the same warning is not reported
        // again.
        EXPECT_TRUE(audit.problems(&window).isEmpty());
    }
    qInstallMessageHandler(before);
    // The warning and the debug message both reach the earlier handler, though only the warning
    // was recorded.
    EXPECT_EQ(passedOn, 2);
}

TEST(LayoutAuditTests, aScrolledAwayPartAndAHiddenWidgetPass) {
    LayoutAudit audit;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* area = new QScrollArea;
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    // Thirty rows are far taller than the 150 px window, so many lie outside the viewport. They
    // pass because `shownRect` stops at a viewport and does not cut by it.
    for (int row = 0; row < 30; ++row)
        rows->addWidget(new QPushButton(QStringLiteral("Row %1").arg(row)));
    area->setWidget(content);
    area->setWidgetResizable(true);
    layout->addWidget(area);
    auto* hidden = new QPushButton(QStringLiteral("A hidden button with a long text"), &window);
    // Far too small for its text and laid over the scroll area, so it would fail two checks if
    // hidden widgets were looked at.
    hidden->setGeometry(0, 0, 10, 10);
    // An explicit hide holds when the window is shown; otherwise the button would appear with it.
    hidden->hide();
    window.resize(200, 150);
    window.show();
    const QStringList problems = audit.problems(&window);
    EXPECT_TRUE(problems.isEmpty()) << joined(problems).toStdString();
}

TEST(LayoutAuditTests, aLabelThatElidesByDesignPasses) {
    // A label that draws its text elided declares a small minimum size hint.
    class ElidingLabel : public QLabel {
    public:
        using QLabel::QLabel;
        // A height of 0 still makes a valid size, so the label is checked rather than skipped, and
        // 60 px is ample for the width of the ellipsis alone.
        QSize minimumSizeHint() const override {
            return {fontMetrics().horizontalAdvance(QStringLiteral("…")), 0};
        }
    };
    LayoutAudit audit;
    QWidget window;
    auto* label = new ElidingLabel(QStringLiteral("A long snippet name that will not fit"), &window);
    label->setGeometry(0, 0, 60, label->sizeHint().height());
    window.resize(100, 60);
    window.show();
    const QStringList problems = audit.problems(&window);
    EXPECT_TRUE(problems.isEmpty()) << joined(problems).toStdString();
}

} // namespace
