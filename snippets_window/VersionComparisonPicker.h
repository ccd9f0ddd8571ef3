#pragma once

#include "snippets_window/VersionCompareTarget.h"

#include <QWidget>
#include <optional>

class QButtonGroup;
class QPushButton;

// The three-way "Compare with" choice: the current text, the version before, the version two before.
class VersionComparisonPicker : public QWidget {
    Q_OBJECT
public:
    explicit VersionComparisonPicker(QWidget* parent = nullptr);

    // `previous` and `older` are the numbers of the versions one and two before; a segment without one is
    // disabled.
    void setState(VersionCompareTarget selection, std::optional<qint64> previous,
                  std::optional<qint64> older);
    VersionCompareTarget selection() const { return m_selection; }
    QString segmentLabel(int segment) const;
    bool isSegmentEnabled(int segment) const;
    void clickSegment(int segment);

signals:
    void selected(VersionCompareTarget target);

private:
    QButtonGroup* m_group;
    QList<QPushButton*> m_segments;
    VersionCompareTarget m_selection = VersionCompareTarget::current;
};
