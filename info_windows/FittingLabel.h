#pragma once

#include <QLabel>

// A one-line plain-text label that shrinks its font, down to a minimum scale, rather than cut its text off
// when its width is too small; beyond that scale it ends the line with an ellipsis inside its own width.
class FittingLabel : public QLabel {
    Q_OBJECT
public:
    explicit FittingLabel(qreal minimumScale, QWidget* parent = nullptr);

    void setText(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fit();
    int fullHeight() const;

    qreal m_minimumScale;
    qreal m_pointSize = 0;
    bool m_fitting = false;
};
