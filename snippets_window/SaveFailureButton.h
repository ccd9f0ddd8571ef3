#pragma once

#include <QPushButton>

class SymbolLabel;

// The library's failure line: a red symbol and a text that wraps to the width it is given, as one flat button
// that opens the failure's detail.
class SaveFailureButton : public QPushButton {
    Q_OBJECT
public:
    explicit SaveFailureButton(QWidget* parent = nullptr);

    void setFailureText(const QString& text);
    // The width of symbol and text on one line.
    int oneLineWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    // The whole line answers a click, not only a bevel the style would draw.
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    SymbolLabel* m_line;
};
