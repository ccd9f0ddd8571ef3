#pragma once

#include "library/FileOperations.h"
#include "library/UsageStore.h"
#include "platform/SystemClock.h"
#include "tests/library/ManualUsageWriteQueue.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* stream) {
    *stream << '"' << text.toStdString() << '"';
}

// A usage store in a temporary folder, on a manual clock in Berlin (which has clock changes),
// with writes that run only when the test says so, and texts in U.S. English.
class UsageStoreTest : public testing::Test {
protected:
    // Before the stores the tests make, which may still write while they go.
    FileOperations files;

    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(m_previousLocale); }

    // Seconds since 2001 of a wall-clock time in the store's current time zone.
    double at(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) const {
        const QDateTime local(QDate(year, month, day), QTime(hour, minute, second), zone);
        return double(local.toMSecsSinceEpoch()) / 1000.0 - SystemClock::referenceDateOffset;
    }

    QString path() const { return m_folder.filePath("usage.json"); }
    QString folderPath() const { return m_folder.path(); }

    std::unique_ptr<UsageStore> makeStore(const QString& filePath = {}) {
        auto queue = std::make_unique<ManualUsageWriteQueue>();
        writes = queue.get();
        return std::make_unique<UsageStore>(
            filePath.isEmpty() ? path() : filePath, scheduler, files, [this] { return zone; },
            std::move(queue));
    }

    void writeUsageFile(const QByteArray& contents) const {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    QByteArray usageFile() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Lets the debounce run out and the writes land.
    void settle() {
        scheduler.advance(2.5);
        writes->finishAll();
    }

    QTimeZone zone{"Europe/Berlin"};
    ManualScheduler scheduler{at(2026, 12, 14, 12)};
    ManualUsageWriteQueue* writes = nullptr;

private:
    QTemporaryDir m_folder;
    QLocale m_previousLocale;
};
