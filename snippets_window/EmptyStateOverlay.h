#pragma once

#include <QWidget>

class QLabel;
class SnippetsWindowModel;

// Explains an empty list or table over its middle: no snippet matches the search, or no snippet uses the
// shortcut of the Find by Shortcut filter. Clicks go through to the list below. It is the list's sibling, not
// a child of its viewport, so that screen readers find its texts: a list's accessible children are its rows.
class EmptyStateOverlay : public QWidget {
    Q_OBJECT
public:
    // Covers the viewport of a list whose parent is the overlay's parent, and follows its place and size.
    EmptyStateOverlay(SnippetsWindowModel& model, QWidget* viewport);

    QString title() const;
    QString detail() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    void cover();

    QWidget* m_viewport;
    SnippetsWindowModel& m_model;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_detail;
};
