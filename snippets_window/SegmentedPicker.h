#pragma once

#include <QWidget>
#include <functional>

class QButtonGroup;
class QToolButton;

// A row of joined, exclusive buttons: a picker with a few options, one of them chosen.
class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    struct Option {
        QString title;
        QString symbol;
    };

    SegmentedPicker(const QString& accessibleName, const QList<Option>& options, bool showsTitles,
                    QWidget* parent = nullptr);

    int current() const;
    void setCurrent(int option);
    QToolButton* button(int option) const;

signals:
    // The user chose an option.
    void chosen(int option);

private:
    QButtonGroup* m_group;
};
