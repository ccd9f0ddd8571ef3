/*
 * Drives the sleep and shutdown handling with a fake logind on the system bus. The first two tests
 * look at the event source alone: the delay lock it takes, gives up and takes again, and its
 * silence without a bus. The last one connects it to the application delegate and checks what is
 * saved and when the program exits.
 */
#include "platform/desktop/LogindPowerEvents.h"
#include "tests/app/FakeLogind.h"
#include "tests/app/LaunchRig.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

constexpr int busMilliseconds = 10000;

// QDBusConnection::systemBus() honours the same variable, so the fake and the code under test meet
// on one bus. The variable has to be set before the program first opens the system bus.
QString systemBusAddress() {
    return qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
}

} // namespace

TEST(PowerEvents, SleepRunsUnderTheDelayLockWhichIsTakenAgainOnWakingUp) {
    FakeLogind logind(systemBusAddress());
    ASSERT_TRUE(logind.isRegistered());
    LogindPowerEvents events(QDBusConnection::systemBus());
    QSignalSpy taken(&events, &LogindPowerEvents::sleepLockTaken);
    QList<bool> lockHeldWhileSleeping;
    // Runs while willSleep is being emitted and asks both sides, since the lock must still be held
    // while listeners do their work. The later comparison with a single `true` also proves that
    // the signal came exactly once.
    QObject::connect(&events, &LogindPowerEvents::willSleep,
                     [&] { lockHeldWhileSleeping.append(logind.lockHeld() && events.holdsSleepLock()); });
    events.start();
    ASSERT_TRUE(taken.wait(busMilliseconds));
    EXPECT_TRUE(events.holdsSleepLock());
    EXPECT_EQ(logind.lastWhat(), "sleep");
    EXPECT_EQ(logind.lastMode(), "delay");

    QSignalSpy released(&logind, &FakeLogind::lockReleased);
    logind.prepareForSleep(true);
    ASSERT_TRUE(released.wait(busMilliseconds));
    EXPECT_EQ(lockHeldWhileSleeping, QList{true});
    EXPECT_FALSE(events.holdsSleepLock());

    logind.prepareForSleep(false);
    // The spy waits for a new emission, so the lock from start() does not satisfy it. That one and
    // this one make the two locks handed out.
    ASSERT_TRUE(taken.wait(busMilliseconds));
    EXPECT_EQ(logind.locksHandedOut(), 2);
    EXPECT_TRUE(logind.lockHeld());

    QSignalSpy shuttingDown(&events, &LogindPowerEvents::willShutDown);
    logind.prepareForShutdown(true);
    EXPECT_TRUE(shuttingDown.wait(busMilliseconds));
}

TEST(PowerEvents, WithoutASystemBusNothingHappens) {
    // No connection of this name was opened, so the object is a disconnected one and start() has
    // to cope with it.
    LogindPowerEvents events(QDBusConnection(QStringLiteral("not connected")));
    events.start();
    EXPECT_FALSE(events.holdsSleepLock());
}

TEST(PowerEvents, TheDelegateWritesTheStoresOnSleepAndQuitsOnShutdown) {
    FakeLogind logind(systemBusAddress());
    ASSERT_TRUE(logind.isRegistered());
    LaunchRig rig;
    rig.runStep("watchSleep");
    Snippet snippet = Snippet::makeNew();
    snippet.label = QStringLiteral("Unsaved");
    rig.store->setSnippets({snippet});

    QSignalSpy saved(rig.store.get(), &SnippetStore::lastSavedAtChanged);
    logind.prepareForSleep(true);
    ASSERT_TRUE(saved.wait(busMilliseconds));
    EXPECT_TRUE(QFile::exists(rig.folder.filePath("usage.json")));
    EXPECT_TRUE(rig.exits.isEmpty());
    EXPECT_EQ(rig.pasteCancellations, 0);

    // Shutting down quits even with the tray icon shown.
    snippet.label = QStringLiteral("Changed");
    // Changes the library again, so the second wait sees a save caused by the shutdown.
    rig.store->setSnippets({snippet});
    logind.prepareForShutdown(true);
    ASSERT_TRUE(saved.wait(busMilliseconds));
    EXPECT_EQ(rig.exits, QList{0});
    EXPECT_EQ(rig.pasteCancellations, 1);
}
