/*
 * Takes the brand card through one showing as a chain of callbacks: show puts up an invisible
 * panel and fades it in, schedule waits out the hold, and depart fades it away and destroys it.
 * With the default timing that takes 0.15 + 2.5 + 0.45 = 3.1 seconds. m_panel also serves as the
 * state, since a panel exists only while a showing is under way. The callbacks hold a QPointer to
 * the splash and check it first, because the splash may be destroyed while a step is pending.
 */
#include "app/LaunchSplash.h"

#include "app/LaunchBrandView.h"
#include "app/LaunchSplashContent.h"
#include "app/LaunchSplashPanel.h"
#include "controls/BuildInfo.h"
#include "platform/Scheduler.h"
#include "platform/x11/X11CompositingManager.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QVariantAnimation>
#include <algorithm>

namespace {

// Moves each of the four values in a straight line: a width going from 640 to 24 is 332 at
// progress 0.5.
QRectF interpolated(const QRectF& from, const QRectF& to, double progress) {
    return QRectF(from.x() + (to.x() - from.x()) * progress, from.y() + (to.y() - from.y()) * progress,
                  from.width() + (to.width() - from.width()) * progress,
                  from.height() + (to.height() - from.height()) * progress);
}

} // namespace

// The default schedule keeps a reference to the scheduler, which must therefore still exist
// whenever schedule is called.
LaunchSplash::LaunchSplash(Timing timing, Scheduler& scheduler, QObject* parent)
    : QObject(parent), target([this] { return statusItemTarget(); }), reduceMotion(&defaultReduceMotion),
      schedule([&scheduler](double seconds, std::function<void()> action) {
          scheduler.after(seconds, std::move(action));
      }),
      animate([this](double seconds, std::function<void(double)> step, std::function<void()> completion) {
          // Owned by the splash: an animation never outlives it.
          auto* animation = new QVariantAnimation(this);
          animation->setStartValue(0.0);
          animation->setEndValue(1.0);
          // Whole milliseconds: 0.15 s becomes 150, and a fraction of a millisecond is dropped.
          animation->setDuration(int(seconds * 1000));
          connect(animation, &QVariantAnimation::valueChanged, animation,
                  [step](const QVariant& value) { step(value.toDouble()); });
          connect(animation, &QVariantAnimation::finished, animation, std::move(completion));
          // The animation deletes itself once it has finished, so no pointer to it is kept.
          animation->start(QAbstractAnimation::DeleteWhenStopped);
      }),
      m_timing(timing) {}

// Defined here because the header only declares LaunchSplashPanel, and destroying the unique_ptr
// needs the complete type.
LaunchSplash::~LaunchSplash() = default;

QRectF LaunchSplash::cardFrame(const QRectF& area) {
    // The limit of 1 keeps the card from growing on a large screen. An area of 320 × 400 gives a
    // scale of 0.5 and a card of 320 × 180, with 110 free above and below.
    const qreal scale = std::min({area.width() / cardWidth, area.height() / cardHeight, qreal(1)});
    QRectF card(0, 0, cardWidth * scale, cardHeight * scale);
    card.moveCenter(area.center());
    return card;
}

// Where screens overlap, the first in the list wins. The match uses the full frame, so a mouse
// resting on a panel or dock still finds its screen.
std::optional<QRect> LaunchSplash::screenUnderMouse(const QList<Screen>& screens, const QPoint& mouse) {
    for (const Screen& screen : screens) {
        if (screen.frame.contains(mouse))
            return screen.visibleFrame;
    }
    return std::nullopt;
}

std::optional<QRect> LaunchSplash::screenUnderMouse() {
    QList<Screen> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append({screen->geometry(), screen->availableGeometry()});
    return screenUnderMouse(screens, QCursor::pos());
}

std::optional<QRect> LaunchSplash::statusItemFrame(const QRect& iconFrame, const QList<QRect>& screenFrames) {
    // An empty frame stands for an unknown place. An icon that is off the screens or straddles two
    // of them is refused too, and the card then fades where it is.
    if (iconFrame.isEmpty())
        return std::nullopt;
    const bool onOneScreen = std::any_of(screenFrames.begin(), screenFrames.end(),
                                         [&](const QRect& screen) { return screen.contains(iconFrame); });
    return onOneScreen ? std::optional(iconFrame) : std::nullopt;
}

std::optional<QRect> LaunchSplash::statusItemTarget() const {
    // A tray shown through D-Bus does not tell where its icons are; nor does a hidden icon.
    if (statusItem == nullptr || !statusItem->isVisible() || !desktopComposites())
        return std::nullopt;
    QList<QRect> screenFrames;
    for (const QScreen* screen : QGuiApplication::screens())
        screenFrames.append(screen->geometry());
    return statusItemFrame(statusItem->geometry(), screenFrames);
}

bool LaunchSplash::defaultReduceMotion() {
    // Qt 6.4 has no reduced-motion query; a desktop that turns animations off gives its style no animation
    // time.
    return QApplication::style()->styleHint(QStyle::SH_Widget_Animation_Duration) == 0;
}

bool LaunchSplash::desktopComposites() {
    // Without a compositing manager an X11 window cannot fade: a card flying into the tray would only jump.
    return X11CompositingManager::isRunning();
}

void LaunchSplash::show(const LaunchMode& mode, bool skip, std::optional<QRect> area) {
    if (mode.selfTest || mode.statusReport || skip || m_panel)
        return;
    if (!area)
        area = screenUnderMouse();
    // With no screen to place it on, the card is skipped and m_panel stays null, so a later call
    // can still show it.
    if (!area)
        return;
    const QRect frame = cardFrame(*area).toRect();
    m_panel = std::make_unique<LaunchSplashPanel>(frame);
    // Created without a parent; setContentView puts it into the panel's layout, which makes the
    // panel its owner.
    auto* card = new LaunchBrandView(LaunchSplashContent(BuildInfo::mainBundleInfo()),
                                     QRect(QPoint(0, 0), frame.size()));
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_panel->setContentView(card);
    // The radius shrinks with the card: a frame 320 wide gives 22 × 320 / 640 = 11.
    if (!desktopComposites())
        m_panel->cutCorners(LaunchBrandView::cornerRadius * frame.width() / cardWidth);
    // Set before the window is shown, so that the card does not flash at full strength ahead of
    // the fade.
    m_panel->setWindowOpacity(0);
    m_panel->show();
    const QPointer<LaunchSplash> self(this);
    run(
        m_timing.fadeIn,
        [self](double progress) {
            if (self && self->m_panel)
                self->m_panel->setWindowOpacity(progress);
        },
        [self] {
            if (self)
                self->schedule(self->m_timing.hold, [self] {
                    if (self)
                        self->depart();
                });
        });
}

void LaunchSplash::depart() {
    // Looked up when the card leaves rather than in show, so a tray icon that appeared or moved
    // during the hold is taken into account.
    const std::optional<QRect> destination = reduceMotion() ? std::nullopt : target();
    if (!m_panel)
        return;
    // Every step interpolates from this fixed start, not from the current geometry, so rounding to
    // whole pixels does not add up.
    const QRectF start = m_panel->geometry();
    const QPointer<LaunchSplash> self(this);
    run(
        m_timing.departure,
        [self, start, destination](double progress) {
            if (!self || !self->m_panel)
                return;
            self->m_panel->setWindowOpacity(1 - progress);
            // The card is drawn to the window's size, so it shrinks with it.
            if (destination)
                self->m_panel->setGeometry(interpolated(start, QRectF(*destination), progress).toRect());
        },
        [self] {
            if (!self || !self->m_panel)
                return;
            self->m_panel->hide();
            // Makes m_panel null again, which lets show put up another card.
            self->m_panel.reset();
        });
}

void LaunchSplash::run(double seconds, const std::function<void(double)>& step,
                       const std::function<void()>& completion) {
    // A time of zero bypasses animate: the end state is applied and the completion runs before
    // this returns. With a fade-in of 0, schedule is thus called from within show.
    if (seconds == 0) {
        step(1);
        completion();
        return;
    }
    animate(seconds, step, completion);
}
