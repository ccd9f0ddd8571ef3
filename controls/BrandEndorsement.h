#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>

class LinkButton;
class QLabel;

// The maker credit "An Ostrevane product", in which the maker's name links to the maker's web site: one Tab
// stop, opened by a click, Return or a screen reader's Press. The link is underlined, with the pointing-hand
// cursor, while the pointer is over it.
class BrandEndorsement : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        QString prefix;
        QString maker;
        QString suffix;
    };

    static inline const QString sentence = QStringLiteral("An Ostrevane product");
    // The sentence split at its spaces: "An ", "Ostrevane", " product".
    static const Parts& parts();

    explicit BrandEndorsement(QWidget* parent = nullptr);

    // Opens the maker's site; the desktop's browser unless a test replaces it.
    std::function<void(const QUrl& url)> openURL;

    bool isHovered() const;
    LinkButton* link() const { return m_link; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    QLabel* m_prefix = nullptr;
    LinkButton* m_link = nullptr;
    QLabel* m_suffix = nullptr;
};
