#pragma once

#include "library/VersionStore.h"
#include "snippets_window/VersionCompareTarget.h"

#include <QList>
#include <QString>
#include <QTimeZone>
#include <QWidget>
#include <optional>

class DiffLineModel;
class FittingArrangement;
class QLabel;
class QListView;
class QPushButton;
class VersionComparisonPicker;

// A saved version beside the current text or an older version: which lines and words differ, with Restore
// and Back to Editing.
class VersionCompareView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        VersionStore::Version version;
        // The snippet's versions, ascending by number.
        QList<VersionStore::Version> history;
        // The text as the editor shows it (the draft when there is one).
        QString current;
        VersionCompareTarget target = VersionCompareTarget::current;
        bool editingDisabled = false;
        std::optional<QString> savedText;
        // Seconds since 2001-01-01 UTC, for "today" and "yesterday" in the caption.
        double now = 0;
        QTimeZone zone = QTimeZone::systemTimeZone();
        QLocale locale;
    };

    struct Comparison {
        VersionCompareTarget target = VersionCompareTarget::current;
        QString before;
        QString after;
        QString afterName;
        bool operator==(const Comparison&) const = default;
    };

    struct PickerNumbers {
        std::optional<qint64> previous;
        std::optional<qint64> older;
    };

    explicit VersionCompareView(QWidget* parent = nullptr);
    ~VersionCompareView() override;

    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return m_inputs; }

    static Comparison comparison(const Inputs& inputs);
    static PickerNumbers pickerNumbers(const Inputs& inputs);
    static QString versionTitle(const Inputs& inputs);
    static QString savedCaption(const Inputs& inputs);
    // The version already holds the saved text (or the current one when the saved text is unknown).
    static bool matchesReference(const Inputs& inputs);

    QString titleText() const;
    QString captionText() const;
    QString summaryText() const;
    QString legendAddedText() const;
    QPushButton& restoreButton() const { return *m_restore; }
    QPushButton& backButton() const { return *m_back; }
    QWidget& restoreGroup() const { return *m_restoreGroup; }
    VersionComparisonPicker& picker() const { return *m_picker; }
    const DiffLineModel& lines() const { return *m_lines; }
    QListView& lineList() const { return *m_lineList; }

signals:
    void backRequested();
    void restoreRequested();
    void targetRequested(VersionCompareTarget target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOutLines();
    QWidget* buildHeader();
    QWidget* buildComparisonRow();
    QWidget* buildLegend();

    Inputs m_inputs;
    QLabel* m_title;
    QLabel* m_caption;
    QPushButton* m_back;
    QWidget* m_restoreGroup;
    QPushButton* m_restore;
    VersionComparisonPicker* m_picker;
    QLabel* m_summary;
    DiffLineModel* m_lines;
    QListView* m_lineList;
    QLabel* m_addedKey;
    QList<FittingArrangement*> m_arrangements;
    bool m_layingOutLines = false;
};
