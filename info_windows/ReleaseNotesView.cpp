#include "info_windows/ReleaseNotesView.h"

#include "info_windows/InfoStyle.h"
#include "info_windows/MakerLinks.h"
#include "platform/SystemSymbols.h"
#include "window_requests/WindowMarker.h"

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

    QLabel* title = InfoStyle::text(QStringLiteral("What's New in Keyquill ") + shortVersion, this);
    InfoStyle::setPointSize(title, 15, QFont::Bold);
    title->setAccessibleDescription(QStringLiteral("heading"));
    layout->addWidget(title);

    auto* scrollArea = new QScrollArea(this);
    scrollArea->setWidgetResizable(true);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    if (blocks) {
        for (const ReleaseNotes::Block& block : *blocks) {
            auto* row = new QWidget(content);
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->setSpacing(8);
            if (block.bullet) {
                auto* dot = new QLabel(row);
                dot->setPixmap(SystemSymbols::image(QStringLiteral("circle.fill"), QSize(5, 5),
                                                    palette().text().color(), devicePixelRatioF()));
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
    column->addStretch(1);
    scrollArea->setWidget(content);
    layout->addWidget(scrollArea, 1);

    layout->addWidget(InfoStyle::link(QStringLiteral("All release notes on ") + MakerLinks::webSiteHost(),
                                      MakerLinks::releaseNotesURL(shortVersion), this),
                      0, Qt::AlignLeft);

    // Escape closes the window, as a hidden Close button would.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, [this] { window()->close(); });
    new WindowMarker(this, windows, AppWindow::whatsNew);
}

QString ReleaseNotesView::blockMarkup(const ReleaseNotes::Block& block) {
    QString markup = QStringLiteral("<span style=\"white-space: pre-wrap\">");
    for (const ReleaseNotes::Run& run : block.runs) {
        const QString escaped = run.text.toHtmlEscaped();
        markup += run.strong ? QStringLiteral("<b>") + escaped + QStringLiteral("</b>") : escaped;
    }
    return markup + QStringLiteral("</span>");
}
