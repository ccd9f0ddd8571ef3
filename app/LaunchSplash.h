#pragma once

#include "platform/LaunchMode.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class LaunchSplashPanel;
class Scheduler;
class QSystemTrayIcon;

// The brand card shown for a moment at launch, in the middle of the screen under the mouse: it fades in,
// stays 2.5 s, then shrinks into the tray icon while fading out, or fades out where it is when the icon's
// place is unknown, the desktop cannot fade windows or the user asked for reduced motion.
class LaunchSplash : public QObject {
    Q_OBJECT
public:
    struct Timing {
        double fadeIn = 0.15;
        double hold = 2.5;
        double departure = 0.45;
    };
    struct Screen {
        QRect frame;
        // The frame less panels and docks.
        QRect visibleFrame;
    };
    // Runs `step` with the progress from 0 to 1 over `seconds`, then `completion`.
    using Animate = std::function<void(double seconds, std::function<void(double progress)> step,
                                       std::function<void()> completion)>;

    static constexpr qreal cardWidth = 640;
    static constexpr qreal cardHeight = 360;

    // The program makes it with the default `Timing()`; `scheduler` times the card's stay.
    LaunchSplash(Timing timing, Scheduler& scheduler, QObject* parent = nullptr);
    ~LaunchSplash() override;

    // Shows the card unless the launch is the status report or a self-test, `skip` is set (the Welcome
    // window takes the first launch) or the card is already up. `area` defaults to the visible frame of the
    // screen under the mouse.
    void show(const LaunchMode& mode, bool skip, std::optional<QRect> area = std::nullopt);

    // The card's window while it is up; null before and after.
    LaunchSplashPanel* panel() const { return m_panel.get(); }
    const Timing& timing() const { return m_timing; }

    // The card, at most 640 × 360, scaled down to fit `area` and centred on it.
    static QRectF cardFrame(const QRectF& area);
    // The visible frame of the first screen whose frame holds the mouse.
    static std::optional<QRect> screenUnderMouse(const QList<Screen>& screens, const QPoint& mouse);
    static std::optional<QRect> screenUnderMouse();
    // The tray icon's frame when it is known and lies wholly on one screen.
    static std::optional<QRect> statusItemFrame(const QRect& iconFrame, const QList<QRect>& screenFrames);
    // Where the card flies: the tray icon, when the desktop composites windows and so can fade it on the way.
    std::optional<QRect> statusItemTarget() const;
    static bool defaultReduceMotion();
    static bool desktopComposites();

    // The tray icon the card flies into; the program sets it once its icon exists.
    QPointer<QSystemTrayIcon> statusItem;
    // Replaceable, live by default.
    std::function<std::optional<QRect>()> target;
    std::function<bool()> reduceMotion;
    std::function<void(double seconds, std::function<void()> action)> schedule;
    Animate animate;

private:
    void run(double seconds, const std::function<void(double)>& step,
             const std::function<void()>& completion);
    void depart();

    std::unique_ptr<LaunchSplashPanel> m_panel;
    Timing m_timing;
};
