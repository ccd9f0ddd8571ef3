#pragma once

#include <QFrame>

class QLabel;
class QVBoxLayout;

// One numbered step of the Welcome window: the number in a circle, the title and the step's content; the
// active step is outlined in the accent colour.
class WelcomeStepCard : public QFrame {
    Q_OBJECT
public:
    WelcomeStepCard(int number, const QString& title, QWidget* parent = nullptr);

    // Where the step's content goes, below the title.
    QVBoxLayout* content() const { return m_content; }
    bool isActive() const { return m_active; }
    void setActive(bool active);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    int m_number;
    bool m_active = false;
    QLabel* m_numberLabel = nullptr;
    QVBoxLayout* m_content = nullptr;
};
