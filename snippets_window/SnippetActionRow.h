#pragma once

#include <QWidget>

// The editor's action row: the left group (Copy, Test paste) and the right group (save state, Revert, Save
// Version) on one line, or, narrower than a given width, the left group above and the right group
// right-aligned below. It arranges the groups itself, so its height for any width is known before it is laid
// out at that width: a window that narrows the row gives it the two rows' height in the same pass.
class SnippetActionRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 10;
    static constexpr int rowSpacing = 8;

    SnippetActionRow(QWidget* left, QWidget* right, QWidget* parent = nullptr);

    // The width below which the groups take two rows.
    void setCompactBelow(int width);
    bool isCompact() const { return isCompactAt(width()); }
    bool isCompactAt(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The right group's width in a row of the given width.
    int rightWidth(int width) const;
    void place();

    QWidget* m_left;
    QWidget* m_right;
    int m_compactBelow = 0;
};
