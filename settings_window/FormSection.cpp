/*
 * Stacks an optional bold header over a box and collects the section's content in one column
 * inside that box. Rows and captions are appended to the same layout, so the order of the calls is
 * the order on screen.
 */
#include "settings_window/FormSection.h"

#include "controls/CaptionLabel.h"
#include "controls/InfoCard.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

FormSection::FormSection(const QString& header, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // An empty header makes no label at all, so the box starts at the very top.
    if (!header.isEmpty()) {
        auto* title = new QLabel(header, this);
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
        title->setContentsMargins(4, 0, 0, 0);
        layout->addWidget(title);
    }
    // The box stands out from the window's background in light and dark palettes alike, also after a switch.
    auto* box = new InfoCard(
        8, [] { return QGuiApplication::palette().color(QPalette::Base); }, 1, this);
    box->setObjectName(QStringLiteral("formSectionBox"));
    m_box = box;
    m_rows = new QVBoxLayout(box);
    m_rows->setContentsMargins(14, 10, 14, 10);
    m_rows->setSpacing(8);
    layout->addWidget(box);
}

// The layout makes the row a child of the box, which then owns and deletes it.
void FormSection::addRow(QWidget* row) {
    m_rows->addWidget(row);
}

void FormSection::addRow(QLayout* row) {
    m_rows->addLayout(row);
}

// The box owns the returned label; callers may change it but must not delete it while expecting it
// on screen.
QLabel* FormSection::addCaption(const QString& text) {
    QLabel* caption = captionLabel(text, m_box);
    m_rows->addWidget(caption);
    return caption;
}
