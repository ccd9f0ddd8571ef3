#pragma once

#include <QWidget>

class FittingArrangement;
class QLabel;
class QPushButton;

// "Restored Version 3 …" above the editor, with an Undo button, shown while a restore can still be undone.
class RestoreBanner : public QWidget {
    Q_OBJECT
public:
    explicit RestoreBanner(QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;
    QPushButton& undoButton() const { return *m_undo; }

signals:
    void undoRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FittingArrangement* m_arrangement;
    QLabel* m_icon;
    QLabel* m_message;
    QPushButton* m_undo;
};
