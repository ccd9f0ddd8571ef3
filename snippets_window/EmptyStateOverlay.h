#pragma once

#include <QWidget>

class QLabel;
class SnippetsWindowModel;

// Explains an empty list or table over its middle: no snippet matches the search, or no snippet uses the
// shortcut of the Find by Shortcut filter. Clicks go through to the list below.
class EmptyStateOverlay : public QWidget {
    Q_OBJECT
public:
    // Covers `list`'s viewport and follows its size.
    EmptyStateOverlay(SnippetsWindowModel& model, QWidget* viewport);

    QString title() const;
    QString detail() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    SnippetsWindowModel& m_model;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_detail;
};
