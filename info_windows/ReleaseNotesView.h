#pragma once

#include "info_windows/ReleaseNotes.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class WindowRegistry;

// The content of the What's New window: the title with the version, the release notes (or a pointer to the
// hosted ones when none are usable) and a link to the hosted notes of this version.
class ReleaseNotesView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize minimumFrame{460, 320};

    // Each time the view is shown, its window becomes the What's New window in `windows`.
    ReleaseNotesView(std::optional<QList<ReleaseNotes::Block>> blocks, const QString& shortVersion,
                     WindowRegistry& windows, QWidget* parent = nullptr);

    // One block as rich text: every run escaped first, bold runs then wrapped in bold markup.
    static QString blockMarkup(const ReleaseNotes::Block& block);

    // The height at which the view shows all its notes at `width` with no need to scroll.
    int heightShowingAll(int width) const;

private:
    QLabel* m_title;
    QScrollArea* m_scrollArea;
    QPushButton* m_link;
};
