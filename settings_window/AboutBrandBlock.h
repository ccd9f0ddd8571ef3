#pragma once

#include <QString>
#include <QVariantMap>
#include <QWidget>

// The About pane's brand block: the icon, name, tagline, version and build in white on the brand's dark teal,
// in a rounded box.
class AboutBrandBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr QColor fill{18, 63, 79};
    static constexpr int height = 300;

    // "Version 1.0 (42)", with "Unknown" for a value `info` lacks.
    static QString versionLine(const QVariantMap& info);

    explicit AboutBrandBlock(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
