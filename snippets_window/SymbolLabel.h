#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

// A system symbol beside a line of plain text, as status lines and warnings show them.
class SymbolLabel : public QWidget {
    Q_OBJECT
public:
    explicit SymbolLabel(QWidget* parent = nullptr);

    void setSymbol(const QString& symbol, const QColor& colour);
    QString symbol() const { return m_symbol; }
    QColor symbolColour() const { return m_colour; }
    void setText(const QString& text);
    QString text() const;
    QLabel& textLabel() const { return *m_text; }
    void setSpacing(int spacing);
    void setWordWrap(bool wrap);
    // Symbol and text side by side on one line.
    int oneLineWidth() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void drawSymbol();

    QLabel* m_icon;
    QLabel* m_text;
    QString m_symbol;
    QColor m_colour;
};
