#pragma once

#include <QLabel>

// The orange pencil of a snippet with unsaved changes.
class DraftMark : public QLabel {
    Q_OBJECT
public:
    static inline const QString accessibilityLabel = QStringLiteral("Unsaved changes");

    explicit DraftMark(QWidget* parent = nullptr, int side = 12);
};
