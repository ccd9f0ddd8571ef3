#include "app/LaunchBrandView.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

// Positions are in canvas units. The version and the maker line both end at bottomLine, 342, which
// leaves 18 units to the canvas's lower edge; the rows end at 398 + 224 = 622, which leaves the
// same 18 at the right.
constexpr qreal textLeft = 34;
constexpr qreal productNameTop = 146;
constexpr qreal taglineGap = 8;
constexpr qreal bottomLine = 342;
constexpr qreal rowsLeft = 398;
constexpr qreal rowsWidth = 224;
// The icon reaches down to 26 + 112 = 138, 8 units above the product name at 146.
const QRectF iconFrame(25, 26, 112, 112);

const QString productName = QStringLiteral("Keyquill");
const QString tagline = QStringLiteral("Frequent typing made easy.");

// The card keeps its light colours whatever the desktop's scheme.
const QColor darkTeal(18, 63, 79);
const QColor mint(127, 220, 198);
const QColor versionGrey(201, 214, 211);
// The fourth number is the opacity out of 255, so these blacks mix with what lies below: 26 over
// white gives a light grey of about 229.
const QColor labelColor(0, 0, 0, 217);
const QColor secondaryLabelColor(0, 0, 0, 128);
const QColor quaternaryLabelColor(0, 0, 0, 26);
const QColor separatorColor(0, 0, 0, 25);
const QColor cardOutline(0, 0, 0, 60);

// Sizes are in pixels, not points, so that text keeps its proportion to the canvas whatever the
// screen's resolution; the painter's scale enlarges or shrinks it with everything else.
QFont systemFont(int pixelSize, QFont::Weight weight) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont productNameFont() {
    QFont font = systemFont(46, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.8);
    return font;
}

QFont makerLineFont() {
    return systemFont(12, QFont::Normal);
}

// The maker line broken between words into lines that fit beside the rows: a long copyright keeps its size
// and stays on the white part.
QStringList makerLines(const QString& text) {
    // Measured with the unscaled font, so widths are in the same canvas units as rowsWidth. Runs
    // of spaces count as one break.
    const QFontMetricsF metrics(makerLineFont());
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // A word goes on the current line while the result is at most 224 wide, otherwise it
        // starts the next one. The check for an empty line lets a single word that is too wide
        // stand alone, unbroken, without an empty line before it.
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > rowsWidth) {
            lines.append(line);
            line = word;
        } else {
            line = longer;
        }
    }
    // The last line is still pending when the words run out. Text without words leaves it empty
    // and gives an empty list.
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

// Text drawn with its top-left corner at `origin`.
void drawText(QPainter& painter, const QPointF& origin, const QString& text, const QFont& font,
              const QColor& color) {
    painter.setFont(font);
    painter.setPen(color);
    // QPainter places text by its baseline, so the font's ascent is added to get from the top edge
    // down to it.
    painter.drawText(QPointF(origin.x(), origin.y() + QFontMetricsF(font).ascent()), text);
}

} // namespace

LaunchBrandView::LaunchBrandView(LaunchSplashContent content, const QRect& frame, QWidget* parent)
    : QWidget(parent), m_content(std::move(content)) {
    setGeometry(frame);
    setAttribute(Qt::WA_TranslucentBackground);
}

qreal LaunchBrandView::makerLineTop() const {
    const qsizetype lines = std::max<qsizetype>(1, makerLines(m_content.copyright).size());
    return bottomLine - lines * QFontMetricsF(makerLineFont()).height();
}

QList<LaunchBrandView::ExampleRowFrame> LaunchBrandView::exampleRowFrames() const {
    const QFontMetricsF nameMetrics(ShortcutRowLayout::nameFont());
    const QFontMetricsF keyMetrics(ShortcutRowLayout::keyFont());
    // One line of text is as high as its font's line, whatever the text: every row has the same height.
    const qreal nameHeight = nameMetrics.height();
    const qreal chipHeight = 2 * m_layout.chipVerticalPadding + keyMetrics.height();
    // The taller of name and chip sets the row's height, and both are then centred on the row's
    // middle.
    const qreal rowHeight = 2 * m_layout.verticalPadding + std::max(nameHeight, chipHeight);
    const qsizetype count = m_content.examples.size();
    QList<ExampleRowFrame> frames;
    // Leaving here also keeps the gap count below from becoming -1.
    if (count == 0)
        return frames;
    const qreal blockHeight = qreal(count) * rowHeight + qreal(count - 1) * m_layout.gap;
    // Splits the spare height evenly above and below the block. With a top padding of 20, a maker
    // line at 320 and a block of 200, y is (320 - 20 - 200) / 2 + 20 = 70, which leaves 50 on
    // either side. A block too tall for the room sticks out equally at both ends.
    qreal y = ((makerLineTop() - m_layout.topPadding) - blockHeight) / 2 + m_layout.topPadding;
    for (const LaunchSplashContent::Example& example : m_content.examples) {
        ExampleRowFrame frame;
        frame.row = QRectF(rowsLeft, y, rowsWidth, rowHeight);
        const qreal chipWidth =
            2 * m_layout.chipHorizontalPadding + keyMetrics.horizontalAdvance(example.shortcut);
        const qreal middle = frame.row.center().y();
        // The chip is placed from the row's right edge and grows to the left with its shortcut
        // text; the name gets what remains.
        frame.chip = QRectF(frame.row.right() - m_layout.horizontalPadding - chipWidth,
                            middle - chipHeight / 2, chipWidth, chipHeight);
        frame.shortcutOrigin = QPointF(frame.chip.x() + m_layout.chipHorizontalPadding,
                                       frame.chip.y() + m_layout.chipVerticalPadding);
        const qreal nameLeft = frame.row.x() + m_layout.horizontalPadding;
        // A very wide chip could make this negative, so the name's box shrinks to zero width at
        // the least.
        const qreal nameWidth = std::max<qreal>(0, frame.chip.x() - m_layout.horizontalPadding - nameLeft);
        frame.name = QRectF(nameLeft, middle - nameHeight / 2, nameWidth, nameHeight);
        frames.append(frame);
        y += rowHeight + m_layout.gap;
    }
    return frames;
}

void LaunchBrandView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    // The smaller ratio keeps the whole card visible and undistorted. A 320 × 240 widget gives
    // min(0.5, 0.67) = 0.5 and a vertical offset of (240 - 180) / 2 = 30. The translation comes
    // before the scaling because that offset is in widget units.
    const qreal scale = std::min(width() / canvasWidth, height() / canvasHeight);
    painter.translate((width() - canvasWidth * scale) / 2, (height() - canvasHeight * scale) / 2);
    painter.scale(scale, scale);

    // Filled rather than clipped: a clip has hard edges, a filled path smooth corners.
    QPainterPath card;
    card.addRoundedRect(QRectF(0, 0, canvasWidth, canvasHeight), cornerRadius, cornerRadius);
    painter.fillPath(card, Qt::white);
    QPainterPath darkPart;
    darkPart.addRect(QRectF(0, 0, m_layout.leftWidth, canvasHeight));
    // Intersecting with the card rounds the dark part's two left corners and leaves its right edge
    // straight.
    painter.fillPath(card.intersected(darkPart), darkTeal);

    const QIcon icon = QGuiApplication::windowIcon();
    if (!icon.isNull()) {
        // Asks for as many pixels as the icon covers on the screen, so that it stays sharp when
        // scaled. The icon may supply another size, so the whole pixmap is taken as the source and
        // fitted to iconFrame.
        const QPixmap image = icon.pixmap((iconFrame.size() * scale * devicePixelRatioF()).toSize());
        painter.drawPixmap(iconFrame, image, QRectF(QPointF(0, 0), image.size()));
    }

    const QFont nameFont = productNameFont();
    drawText(painter, QPointF(textLeft, productNameTop), productName, nameFont, Qt::white);
    // Follows the height of the name's font, so the tagline keeps its distance when the desktop
    // uses another font family.
    const qreal taglineTop = productNameTop + QFontMetricsF(nameFont).height() + taglineGap;
    drawText(painter, QPointF(textLeft, taglineTop), tagline, systemFont(21, QFont::Medium), mint);
    const QFont versionFont = systemFont(13, QFont::Normal);
    drawText(painter, QPointF(textLeft, bottomLine - QFontMetricsF(versionFont).height()), m_content.version,
             versionFont, versionGrey);

    const QFont rowNameFont = ShortcutRowLayout::nameFont();
    const QFont keyFont = ShortcutRowLayout::keyFont();
    const QList<ExampleRowFrame> frames = exampleRowFrames();
    for (qsizetype index = 0; index < frames.size(); ++index) {
        const ExampleRowFrame& frame = frames.at(index);
        const LaunchSplashContent::Example& example = m_content.examples.at(index);
        QPainterPath row;
        row.addRoundedRect(frame.row, m_layout.rowRadius, m_layout.rowRadius);
        painter.fillPath(row, quaternaryLabelColor);
        QPainterPath chip;
        chip.addRoundedRect(frame.chip, m_layout.chipRadius, m_layout.chipRadius);
        painter.fillPath(chip, Qt::white);
        QPainterPath chipEdge;
        // A stroke lies half on each side of its path. Insetting a 1-unit line by 0.5, with the
        // radius reduced to match, keeps it inside the chip; the card's outline below does the
        // same.
        chipEdge.addRoundedRect(frame.chip.adjusted(0.5, 0.5, -0.5, -0.5), m_layout.chipRadius - 0.5,
                                m_layout.chipRadius - 0.5);
        painter.strokePath(chipEdge, QPen(separatorColor, 1));
        drawText(painter, frame.shortcutOrigin, example.shortcut, keyFont, labelColor);
        painter.setFont(rowNameFont);
        painter.setPen(labelColor);
        // Both the metrics and the box are in canvas units, so the shortening comes out the same
        // at every scale.
        const QString name =
            QFontMetricsF(rowNameFont).elidedText(example.name, Qt::ElideRight, frame.name.width());
        painter.drawText(frame.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    }

    // The outline keeps the white part apart from a white window behind the card.
    QPainterPath edge;
    edge.addRoundedRect(QRectF(0.5, 0.5, canvasWidth - 1, canvasHeight - 1), cornerRadius - 0.5,
                        cornerRadius - 0.5);
    painter.strokePath(edge, QPen(cardOutline, 1));

    const QFont makerFont = makerLineFont();
    const QFontMetricsF makerMetrics(makerFont);
    qreal top = makerLineTop();
    for (const QString& line : makerLines(m_content.copyright)) {
        // Each line ends at 622, flush with the rows' right edge. Starting at makerLineTop and
        // stepping by the same line height brings the last one down to bottomLine.
        drawText(painter, QPointF(rowsLeft + rowsWidth - makerMetrics.horizontalAdvance(line), top), line,
                 makerFont, secondaryLabelColor);
        top += makerMetrics.height();
    }
}
