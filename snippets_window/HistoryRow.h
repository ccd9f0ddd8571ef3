#pragma once

#include <QWidget>

class QLabel;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;

// One row of the history column: the "Current text" row or a version, drawn with its style (selected,
// compared with, just restored), clickable as a whole, with an optional trash button.
class HistoryRow : public QWidget {
    Q_OBJECT
public:
    enum class Style { plain, selected, compared, restored };
    static constexpr int animationMilliseconds = 200;

    // `dashed` draws the resting dashed outline of the "Current text" row.
    HistoryRow(const QString& identifier, bool dashed, QWidget* parent = nullptr);

    void setStyle(Style style, bool animated);
    Style style() const { return m_style; }
    // Lines under each other: the first in the body font at medium weight, the others small and quieter.
    void setLines(const QString& title, const QString& titleNote, const QStringList& details);
    QString title() const;
    QString titleNote() const;
    QStringList details() const;
    // Adds the trash button; `enabled` false disables it.
    QToolButton& addTrashButton(const QString& accessibleName);
    QToolButton* trashButton() const { return m_trash; }
    // The strength of the restored highlight, 0 to 1, as drawn now.
    qreal restoredStrength() const { return m_restoredStrength; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyColours();

    bool m_dashed;
    Style m_style = Style::plain;
    qreal m_restoredStrength = 0;
    QVariantAnimation* m_animation;
    QLabel* m_title;
    QLabel* m_titleNote;
    QVBoxLayout* m_text;
    QList<QLabel*> m_details;
    QToolButton* m_trash = nullptr;
};
