#pragma once

#include <QPushButton>
#include <QUrl>
#include <functional>

// A link in a line of text: one Tab stop, opened by a click, Space or Return, and read by screen readers as a
// link whose Press opens it. Underlined with the pointing hand while the pointer is over it.
class LinkButton : public QPushButton {
    Q_OBJECT
public:
    LinkButton(const QString& title, const QUrl& url, QWidget* parent = nullptr);

    QUrl url() const { return m_url; }
    // The palette colour of the text: the palette's link colour unless set.
    void setTextRole(QPalette::ColorRole role);
    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Opens the link; the desktop's browser or mail program unless a test replaces it.
    std::function<void(const QUrl& url)> openURL;

signals:
    void hoveredChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHovered(bool hovered);

    QUrl m_url;
    QPalette::ColorRole m_textRole = QPalette::Link;
    bool m_hovered = false;
};
