#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QImage>
#include <QMetaType>

// A picture in the form of the notification hint "image-data" (iiibiiay): rows of 8-bit RGBA pixels.
struct NotificationImage {
    int width = 0;
    int height = 0;
    int rowStride = 0;
    bool hasAlpha = true;
    int bitsPerSample = 8;
    int channels = 4;
    QByteArray pixels;

    static NotificationImage from(const QImage& image);
    // The image again, for those who read the hint.
    QImage toImage() const;
    // Makes the type known to Qt D-Bus; call before the first hint is sent or read.
    static void registerType();
};

Q_DECLARE_METATYPE(NotificationImage)

QDBusArgument& operator<<(QDBusArgument& argument, const NotificationImage& image);
const QDBusArgument& operator>>(const QDBusArgument& argument, NotificationImage& image);
