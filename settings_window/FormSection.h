#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLayout;
class QVBoxLayout;

// One section of a settings form: an optional header above a rounded box that holds the section's rows.
class FormSection : public QWidget {
    Q_OBJECT
public:
    explicit FormSection(const QString& header = {}, QWidget* parent = nullptr);

    void addRow(QWidget* row);
    void addRow(QLayout* row);
    // A caption under the row before it: small text of lesser weight that wraps.
    QLabel* addCaption(const QString& text);

private:
    QWidget* m_box;
    QVBoxLayout* m_rows;
};
