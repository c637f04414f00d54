/*
 * Turns a Picture into file bytes on a device. A picture holding icon file bytes is written back
 * as those bytes, a picture with an alpha channel goes through a hand-built 32-bit bitmap, and any
 * other picture goes through Qt's bitmap writer. Each failure becomes a RuntimeError through
 * refuseWrite, which is given errno as the failed write left it, so errno is cleared just before
 * each write.
 */
#include "picturewriter.h"

#include "runtimeerror.h"

#include <QImageWriter>
#include <QtEndian>

#include <cerrno>

namespace {

[[noreturn]] void refuseWrite(const QIODevice &device, int error)
{
    throw RuntimeError::fromDevice(device, error, QStringLiteral("The picture cannot be written"));
}

void writeAll(QIODevice &device, const char *data, qint64 size)
{
    // Cleared first so that a failure with no system reason passes 0, and fromDevice then falls
    // back to the device's own error string.
    errno = 0;
    // A short write counts as a failure just as -1 does.
    if (device.write(data, size) != size)
        refuseWrite(device, errno);
}

// Qt's bitmap writer drops alpha, so transparent pictures are written as 32-bit bitmaps with
// a BITMAPV5HEADER whose masks include alpha. Rows are converted a strip at a time, so no
// second copy of a large picture is ever held.
void writeBitmapWithAlpha(const QImage &image, QIODevice &device)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "ARGB32 rows are written as they lie in memory");
    // The 14-byte file header followed by the 124-byte BITMAPV5HEADER.
    constexpr qint64 headerSize = 14 + 124;
    const qint64 width = image.width(), height = image.height();
    const qint64 rowSize = width * 4;
    const qint64 dataSize = rowSize * height;
    // The file-size and data-size fields hold only 32 bits. For example, 40000 × 30000 pixels × 4
    // bytes = 4.8e9 overflows and is refused before any byte is written.
    if (headerSize + dataSize > std::numeric_limits<quint32>::max())
        throw RuntimeError(RuntimeError::InvalidPicture,
                           QStringLiteral("The picture is too large for a bitmap file"));

    QByteArray header(headerSize, '\0');
    uchar *h = reinterpret_cast<uchar *>(header.data());
    h[0] = 'B';
    h[1] = 'M';
    qToLittleEndian<quint32>(headerSize + dataSize, h + 2);
    qToLittleEndian<quint32>(headerSize, h + 10);
    qToLittleEndian<quint32>(124, h + 14);
    qToLittleEndian<qint32>(width, h + 18);
    qToLittleEndian<qint32>(height, h + 22); // positive: bottom row first
    qToLittleEndian<quint16>(1, h + 26);
    qToLittleEndian<quint16>(32, h + 28);
    qToLittleEndian<quint32>(3, h + 30); // BI_BITFIELDS
    qToLittleEndian<quint32>(dataSize, h + 34);
    // A resolution of zero or below falls back to 2835 dots per metre, which is about 72 dpi.
    qToLittleEndian<qint32>(image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 2835, h + 38);
    qToLittleEndian<qint32>(image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 2835, h + 42);
    // Red, green, blue and alpha masks. ARGB32 read as a little-endian word puts the bytes B, G,
    // R, A in memory, which these masks describe.
    qToLittleEndian<quint32>(0x00FF0000, h + 54);
    qToLittleEndian<quint32>(0x0000FF00, h + 58);
    qToLittleEndian<quint32>(0x000000FF, h + 62);
    qToLittleEndian<quint32>(0xFF000000, h + 66);
    qToLittleEndian<quint32>(0x73524742, h + 70); // LCS_sRGB
    qToLittleEndian<quint32>(4, h + 122);         // LCS_GM_IMAGES
    writeAll(device, header.constData(), headerSize);

    constexpr int stripHeight = 64;
    // Strips run from the bottom of the picture up, and rows run from the last to the first within
    // each strip, so the file gets the bottom row first. For example, height 100 gives rows 36–99
    // and then rows 0–35.
    for (int bottom = int(height); bottom > 0; bottom -= stripHeight) {
        const int top = std::max(0, bottom - stripHeight);
        // Copying before converting keeps at most 64 rows in ARGB32, whatever the source format
        // is.
        const QImage strip = image.copy(0, top, int(width), bottom - top)
                                 .convertToFormat(QImage::Format_ARGB32);
        for (int y = strip.height() - 1; y >= 0; --y)
            writeAll(device, reinterpret_cast<const char *>(strip.constScanLine(y)), rowSize);
    }
}

void writeBitmap(const QImage &image, QIODevice &device)
{
    // Qt's writer picks the bit depth. errno is cleared for the same reason as in writeAll.
    QImageWriter writer(&device, "bmp");
    errno = 0;
    if (!writer.write(image))
        refuseWrite(device, errno);
}

} // namespace

void encodePicture(const Picture &picture, QIODevice &device)
{
    // The kept icon bytes win over the image, so every image of an icon survives the round trip.
    if (!picture.iconFile().isEmpty()) {
        const QByteArray icon = picture.iconFile();
        writeAll(device, icon.constData(), icon.size());
        return;
    }
    const QImage image = picture.image();
    if (image.isNull())
        throw RuntimeError(RuntimeError::InvalidPicture, QStringLiteral("There is no picture to write"));
    // hasAlphaChannel depends on the image format, not on whether any pixel is actually
    // transparent.
    if (image.hasAlphaChannel())
        writeBitmapWithAlpha(image, device);
    else
        writeBitmap(image, device);
}
