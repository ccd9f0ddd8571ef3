/*
 * Builds the whole What's New window content once, in the constructor: title, scrolling notes,
 * link to the hosted notes. Parsed blocks become one row each, with the runs turned into rich text
 * by blockMarkup, and a fallback sentence takes their place when there are none to show.
 * heightShowingAll later measures the same three parts, so a change to the outer layout has to be
 * matched there. After construction only the bullet dots change, when the application palette
 * does.
 */
#include "info_windows/ReleaseNotesView.h"

#include "controls/MakerLinks.h"
#include "info_windows/InfoStyle.h"
#include "platform/ui/AccessibleContainer.h"
#include "platform/ui/ApplicationPaletteWatch.h"
#include "platform/ui/SystemSymbols.h"
#include "window_requests/WindowMarker.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

ReleaseNotesView::ReleaseNotesView(std::optional<QList<ReleaseNotes::Block>> blocks,
                                   const QString& shortVersion, WindowRegistry& windows, QWidget* parent)
    : QWidget(parent) {
    setMinimumSize(minimumFrame);
    InfoStyle::setPointSize(this, 10);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(20);

    m_title = InfoStyle::text(QStringLiteral("What's New in Keyquill ") + shortVersion, this);
    InfoStyle::setPointSize(m_title, 15, QFont::Bold);
    m_title->setAccessibleDescription(QStringLiteral("heading"));
    layout->addWidget(m_title);

    m_scrollArea = new QScrollArea(this);
    // The content follows the viewport's width, so long notes wrap instead of running out of sight
    // where no horizontal bar could reach them.
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    // As tall as its wrapped notes at the width they get, so a scroll bar shows only when they need one.
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // Only an absent value leads to the fallback sentence; a present but empty list leaves the
    // area blank.
    if (blocks) {
        for (const ReleaseNotes::Block& block : *blocks) {
            auto* row = new QWidget(content);
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->setSpacing(8);
            if (block.bullet) {
                auto* dot = new QLabel(row);
                AccessibleContainer::hide(dot);
                // Colour and pixel ratio are read at each call, so a redraw picks up the current
                // ones. The dot is also the context of the connection below, which therefore ends
                // when the dot is destroyed.
                const auto drawDot = [dot] {
                    dot->setPixmap(SystemSymbols::image(QStringLiteral("circle.fill"), QSize(5, 5),
                                                        QGuiApplication::palette().color(QPalette::Text),
                                                        dot->devicePixelRatioF()));
                };
                drawDot();
                // A switch between light and dark while the window is open draws the dot in the new text
                // colour.
                connect(&ApplicationPaletteWatch::instance(), &ApplicationPaletteWatch::changed, dot,
                        drawDot);
                // Six pixels from the top bring the small dot down beside the first line of text;
                // without them it would sit at the row's upper edge.
                dot->setContentsMargins(0, 6, 0, 0);
                rowLayout->addWidget(dot, 0, Qt::AlignTop);
            }
            auto* text = new QLabel(blockMarkup(block), row);
            text->setTextFormat(Qt::RichText);
            text->setWordWrap(true);
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            rowLayout->addWidget(text, 1, Qt::AlignTop);
            column->addWidget(row);
        }
    } else {
        column->addWidget(InfoStyle::text(QStringLiteral("Release notes for this version are on ") +
                                              MakerLinks::webSiteHost() + QStringLiteral("."),
                                          content));
    }
    // Takes up spare height, so short notes stay at the top instead of spreading out.
    column->addStretch(1);
    // The scroll area takes ownership of the content here, which had no parent until now. Its
    // layout is filled first, as QScrollArea expects.
    m_scrollArea->setWidget(content);
    layout->addWidget(m_scrollArea, 1);

    m_link = InfoStyle::link(QStringLiteral("All release notes on ") + MakerLinks::webSiteHost(),
                             MakerLinks::releaseNotesURL(shortVersion), this);
    layout->addWidget(m_link, 0, Qt::AlignLeft);

    // Escape closes the window, as a hidden Close button would.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // window() is looked up when the key is pressed, because the view may be placed in its window
    // after this constructor.
    connect(close, &QShortcut::activated, this, [this] { window()->close(); });
    new WindowMarker(this, windows, AppWindow::whatsNew);
}

QString ReleaseNotesView::blockMarkup(const ReleaseNotes::Block& block) {
    // Rich text would fold repeated spaces into one; pre-wrap keeps them and still wraps long
    // lines.
    QString markup = QStringLiteral("<span style=\"white-space: pre-wrap\">");
    for (const ReleaseNotes::Run& run : block.runs) {
        // Escaping comes before the tags are added, or the tags would be escaped too. A strong run
        // "a < b" becomes "<b>a &lt; b</b>".
        const QString escaped = run.text.toHtmlEscaped();
        markup += run.strong ? QStringLiteral("<b>") + escaped + QStringLiteral("</b>") : escaped;
    }
    return markup + QStringLiteral("</span>");
}

// Adds up the outer layout by hand: margins, three parts and the two gaps between them. With 24
// pixel margins and 20 pixel gaps, a width of 460 leaves 412 for the parts, and the result is 88
// plus their heights and the scroll area's frame.
int ReleaseNotesView::heightShowingAll(int width) const {
    const QMargins margins = layout()->contentsMargins();
    const int inner = width - margins.left() - margins.right();
    const auto heightOf = [inner](const QWidget& widget) {
        // A wrapping label's height depends on its width; a widget without that dependence reports
        // a fixed hint.
        return widget.hasHeightForWidth() ? widget.heightForWidth(inner) : widget.sizeHint().height();
    };
    const int frame = 2 * m_scrollArea->frameWidth();
    const QWidget& notes = *m_scrollArea->widget();
    const int notesHeight = notes.layout()->totalHeightForWidth(inner - frame);
    return margins.top() + heightOf(*m_title) + layout()->spacing() + notesHeight + frame +
           layout()->spacing() + heightOf(*m_link) + margins.bottom();
}
