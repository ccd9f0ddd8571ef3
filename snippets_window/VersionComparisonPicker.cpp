/*
 * Shows three checkable buttons in a row, where an index from 0 to 2 serves as button id, position
 * in m_segments and value of VersionCompareTarget. A click runs from the button group to the
 * selected signal but leaves m_selection alone. The owner answers by calling setState, which
 * rewrites labels, enabled states and the checked button.
 */
#include "snippets_window/VersionComparisonPicker.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

VersionComparisonPicker::VersionComparisonPicker(QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int segment = 0; segment < 3; ++segment) {
        auto* button = new QPushButton(this);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::TabFocus);
        m_group->addButton(button, segment);
        layout->addWidget(button);
        m_segments.append(button);
    }
    m_group->setExclusive(true);
    setAccessibleName(QStringLiteral("Compare with"));
    // Gives way before its neighbours when the row is narrow.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // idClicked comes from real clicks and click(), not from setChecked(), so a handler of
    // selected() can call setState() without starting a loop.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int segment) {
        if (segment >= 0 && segment <= 2)
            emit selected(VersionCompareTarget(segment));
    });
    setState(VersionCompareTarget::current, std::nullopt, std::nullopt);
}

void VersionComparisonPicker::setState(VersionCompareTarget selection, std::optional<qint64> previous,
                                       std::optional<qint64> older) {
    m_selection = selection;
    const QString labels[] = {
        QStringLiteral("Current text"),
        previous ? QStringLiteral("Previous version (%1)").arg(*previous)
                 : QStringLiteral("Previous version"),
        older ? QStringLiteral("2 versions back (%1)").arg(*older) : QStringLiteral("2 versions back"),
    };
    const bool enabled[] = {true, previous.has_value(), older.has_value()};
    for (int segment = 0; segment < 3; ++segment) {
        QPushButton* button = m_segments[segment];
        button->setText(labels[segment]);
        button->setToolTip(labels[segment]);
        button->setEnabled(enabled[segment]);
        // The exclusive group refuses to uncheck its checked button. Going from 0 to 2, the call
        // for 0 has no effect, and checking 2 is what clears 0.
        button->setChecked(segment == int(selection));
    }
}

QString VersionComparisonPicker::segmentLabel(int segment) const {
    return m_segments.at(segment)->text();
}

bool VersionComparisonPicker::isSegmentEnabled(int segment) const {
    return m_segments.at(segment)->isEnabled();
}

// Takes the same path as a user's click, so a disabled segment ignores it. The segment must be 0
// to 2.
void VersionComparisonPicker::clickSegment(int segment) {
    m_segments.at(segment)->click();
}
