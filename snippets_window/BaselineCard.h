#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The history's only version when it is the automatic first one: a card with Compare and Delete.
class BaselineCard : public QWidget {
    Q_OBJECT
public:
    explicit BaselineCard(QWidget* parent = nullptr);

    void setLines(const QString& title, bool isCurrent, const QStringList& details);
    QString title() const;
    QStringList details() const;
    QPushButton& compareButton() const { return *m_compare; }
    QPushButton& deleteButton() const { return *m_delete; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QLabel* m_current;
    QLabel* m_details;
    QPushButton* m_compare;
    QPushButton* m_delete;
};
