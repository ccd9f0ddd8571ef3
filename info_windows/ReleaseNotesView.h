#pragma once

#include <QWidget>

// The content of the What's New window.
class ReleaseNotesView : public QWidget {
    Q_OBJECT
public:
    explicit ReleaseNotesView(QWidget* parent = nullptr);
};
