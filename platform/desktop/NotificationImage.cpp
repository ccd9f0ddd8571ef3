/*
 * Converts between QImage and a flat pixel record, and marshals that record as one D-Bus
 * structure. Both directions use RGBA8888, so the record's default sample size, channel count and
 * alpha flag fit what is written.
 */
#include "platform/desktop/NotificationImage.h"

#include <QDBusMetaType>

NotificationImage NotificationImage::from(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    NotificationImage result;
    result.width = rgba.width();
    result.height = rgba.height();
    // Bytes per row, not pixels: a 10-pixel-wide image has a stride of 40.
    result.rowStride = int(rgba.bytesPerLine());
    result.pixels = QByteArray(reinterpret_cast<const char*>(rgba.constBits()), rgba.sizeInBytes());
    return result;
}

QImage NotificationImage::toImage() const {
    // Other layouts and short buffers give a null image: stride 40 and height 2 need 80 bytes. The
    // cast widens the product beyond int.
    if (bitsPerSample != 8 || channels != 4 || pixels.size() < qsizetype(rowStride) * height)
        return {};
    // This QImage only borrows the pixel buffer; the copy lets the result outlive the record.
    return QImage(reinterpret_cast<const uchar*>(pixels.constData()), width, height, rowStride,
                  QImage::Format_RGBA8888)
        .copy();
}

void NotificationImage::registerType() {
    qDBusRegisterMetaType<NotificationImage>();
}

QDBusArgument& operator<<(QDBusArgument& argument, const NotificationImage& image) {
    argument.beginStructure();
    // The field order is the wire format, so the reading operator must follow the same order.
    argument << image.width << image.height << image.rowStride << image.hasAlpha << image.bitsPerSample
             << image.channels << image.pixels;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, NotificationImage& image) {
    argument.beginStructure();
    argument >> image.width >> image.height >> image.rowStride >> image.hasAlpha >> image.bitsPerSample >>
        image.channels >> image.pixels;
    argument.endStructure();
    return argument;
}
